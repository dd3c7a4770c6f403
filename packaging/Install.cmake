# Installing Firmlift on Linux (make install, make deb): the two programs, their manual pages,
# the bash completion, and under share/doc the read-me, a sample setup folder and the udev rule
# that is offered, not installed. Included by CMakeLists.txt where firmlift is built.

include(GNUInstallDirs)

set(FIRMLIFT_PACKAGING_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(FIRMLIFT_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/firmlift)
# The Debian form of the program's own version (1.00 is 1.0.0).
set(FIRMLIFT_DEB_VERSION ${PROJECT_VERSION})

# 1. What is made at build time: the manual pages and the change log compressed as a
#    package keeps them (gzip -n: no name or time inside, so two builds give the same bytes),
#    and the sample image of the setup folder.
find_program(FIRMLIFT_GZIP gzip REQUIRED)
set(generated ${CMAKE_CURRENT_BINARY_DIR}/packaging)
set(generated_files)
foreach(page firmlift.1 firmlift-sim.1)
  add_custom_command(OUTPUT ${generated}/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}
    COMMAND ${FIRMLIFT_GZIP} -9nc ${FIRMLIFT_PACKAGING_DIR}/man/${page} > ${generated}/${page}.gz
    DEPENDS ${FIRMLIFT_PACKAGING_DIR}/man/${page} VERBATIM)
  list(APPEND generated_files ${generated}/${page}.gz)
endforeach()
# A package of its own making (no Debian revision) keeps its change log as changelog.gz.
configure_file(${FIRMLIFT_PACKAGING_DIR}/debian/changelog.in ${generated}/changelog @ONLY)
add_custom_command(OUTPUT ${generated}/changelog.gz
  COMMAND ${FIRMLIFT_GZIP} -9nc ${generated}/changelog > ${generated}/changelog.gz
  DEPENDS ${generated}/changelog VERBATIM)
list(APPEND generated_files ${generated}/changelog.gz)
add_custom_command(OUTPUT ${generated}/firmware.hex
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/demo/make-image.sh 300 > ${generated}/firmware.hex
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/demo/make-image.sh VERBATIM)
list(APPEND generated_files ${generated}/firmware.hex)
add_custom_target(firmlift_packaging ALL DEPENDS ${generated_files})

# 2. The install rules.
install(TARGETS firmlift firmlift-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${generated}/firmlift.1.gz ${generated}/firmlift-sim.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${FIRMLIFT_PACKAGING_DIR}/completion/firmlift DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md ${FIRMLIFT_PACKAGING_DIR}/debian/copyright
              ${generated}/changelog.gz
        DESTINATION ${FIRMLIFT_DOC_DIR})
install(FILES ${FIRMLIFT_PACKAGING_DIR}/udev/60-firmlift-serial.rules DESTINATION ${FIRMLIFT_DOC_DIR}/examples)
install(FILES ${FIRMLIFT_PACKAGING_DIR}/examples/setup/setup.ini ${FIRMLIFT_PACKAGING_DIR}/examples/setup/README.TXT
              ${generated}/firmware.hex
        DESTINATION ${FIRMLIFT_DOC_DIR}/examples/setup)

# 3. The Debian package (make deb): its dependencies from the programs' own libraries
#    (dpkg-shlibdeps), the programs stripped, every file owned by root.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME firmlift)
set(CPACK_PACKAGE_VERSION ${FIRMLIFT_DEB_VERSION})
set(CPACK_PACKAGE_CONTACT "Firmlift developers <firmlift@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware upgrade of an ADCP over RS-232, keeping its calibration")
# The extended description, in lines of at most 80 columns (CPack puts the blank before each).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Firmlift replaces the firmware of an acoustic Doppler current profiler
over an RS-232 line without losing the instrument's calibration: it backs up
the NVRAM calibration, loads a Motorola S-record image through the boot code,
restores the calibration and the transformation matrix and reads them back.
A terminal wizard, a run without a person at the keyboard, several instruments
at once, a check mode and a calibration archive. firmlift-sim simulates an
instrument for trials.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion, man-db")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://firmlift.example.org/")
set(CPACK_STRIP_FILES ON)
include(CPack)

# 4. Their tests: the manual page against --help, make demo and make test on a machine without
#    the build tools, make demo's texts and its cancel; and end-to-end: the package installed
#    into a scratch root and run there (it upgrades a simulated instrument), the package under
#    lintian, and the program's message for a port the user may not open.
if(FIRMLIFT_TESTS)
  set(install_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests/install)
  add_test(NAME install.manual_options
           COMMAND sh ${install_tests}/manual-options.sh $<TARGET_FILE:firmlift> ${FIRMLIFT_PACKAGING_DIR}/man/firmlift.1)
  add_test(NAME install.fresh_machine COMMAND sh ${install_tests}/fresh-machine.sh ${CMAKE_CURRENT_SOURCE_DIR})
  add_test(NAME install.demo COMMAND sh ${install_tests}/demo.sh ${CMAKE_CURRENT_SOURCE_DIR})
  add_test(NAME install.package COMMAND sh ${install_tests}/package.sh ${CMAKE_CURRENT_BINARY_DIR})
  add_test(NAME install.lintian COMMAND sh ${install_tests}/lintian.sh ${CMAKE_CURRENT_BINARY_DIR})
  add_test(NAME install.permission_hint
           COMMAND sh ${install_tests}/permission-hint.sh $<TARGET_FILE:firmlift> $<TARGET_FILE:firmlift-sim>
                   ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(install.manual_options install.fresh_machine install.demo PROPERTIES LABELS install)
  set_tests_properties(install.package install.lintian install.permission_hint PROPERTIES LABELS "e2e;install" TIMEOUT 180)
  set_tests_properties(install.demo install.package install.lintian install.permission_hint PROPERTIES SKIP_RETURN_CODE 77)
endif()
