#pragma once
// The keys of the setup file's "Setup" section and what a missing key stands for. The setup
// reader and the start-up check of the setup values both take them from here.

namespace SetupKeys {

inline constexpr const char* kKeyUnit = "Unit";
inline constexpr const char* kDefaultUnit = "Keelmark";
inline constexpr const char* kKeyVersion = "Version";
inline constexpr const char* kDefaultVersion = "xx.xx";
inline constexpr const char* kKeyBootVersion = "BootVersion";
inline constexpr const char* kDefaultBootVersion = "x.xx";
inline constexpr const char* kKeyFile = "File";
inline constexpr const char* kDefaultFile = "os.a0";
inline constexpr const char* kKeyVariation = "Variation";
inline constexpr const char* kDefaultVariation = "1210";
inline constexpr const char* kKeyLoadBootCode = "LoadBootCode";
inline constexpr const char* kDefaultLoadBootCode = "No";
inline constexpr const char* kKeyDefaultRate = "Default Rate";
inline constexpr const char* kDefaultDefaultRate = "115200";
inline constexpr const char* kKeyCommTimeout = "Comm Timeout";
inline constexpr const char* kKeyAccessWord = "AccessWord";
// The calibration archive's folder; missing: the archive in the user's data folder.
inline constexpr const char* kKeyArchiveFolder = "ArchiveFolder";

} // namespace SetupKeys
