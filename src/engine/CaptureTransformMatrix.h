#pragma once
// Reads the instrument's transformation matrix with "PS3" and keeps it in the matrix backup
// file (m_strXformFilePath) for the restore after the upgrade. Called by the configuration run
// while m_serial is open at the session's settings, for families of kind 1.
//
// The file: four lines, one per matrix row in the order listed, each "%8d %8d %8d %8d\n"
// (values right-aligned in 8 characters, a wider value takes the width it needs; line feed
// only), nothing else: 144 bytes when every value fits.
//
// A file left by an interrupted upgrade is offered first (OfferLeftOverMatrix): Yes keeps it
// unchanged (the matrix just read is dropped), No sets it aside and a new file is written. The
// new file is written whole, with its owner file (the instrument's serial number and the time).
//
// False when no matrix is kept for the restore: a listing without the matrix or with a row that
// cannot be read (the instrument stays silent or keeps sending past the limits), unless the user
// takes a left-over file instead; a file that cannot be created or written. The
// configuration run then refuses the upgrade: the download would lose the matrix for good.
// Also false, asking nothing and writing no file, when the user asked to quit meanwhile.
//
// pBefore (may be null): the settings before the upgrade, recorded in the new owner file, or
// taken from the left-over file's owner when the user keeps it.

#include "engine/SettingsBeforeUpgrade.h"

bool CaptureTransformMatrix(SettingsBeforeUpgrade* pBefore = nullptr);
