#pragma once
// The messages of the firmware download, as the user sees them. The path of the image is put
// in front of (or around) the first two.

// "There was an error opening " + path + ".  Please confirm that \n" + path + " is located in
// the same directory as this executable."
inline constexpr const char* kOpenErrorBefore = "There was an error opening ";
inline constexpr const char* kOpenErrorBetween = ".  Please confirm that \n";
inline constexpr const char* kOpenErrorAfter = " is located in the same directory as this executable.";
// path + this: the first line of the image is not an S-record.
inline constexpr const char* kNoSRecordsAfter = " does not appear to contain valid Motorola SRecords.";
// path + this: the image is larger than any firmware image could be; nothing is read from it.
inline constexpr const char* kImageTooLargeAfter = " is too large to be a firmware image.";

inline constexpr const char* kActivityDownloading =
    "Upgrading firmware. DO NOT INTERUPT\n\nIf this does not complete\n     - Cycle the ADCP power\n"
    "     - Run Firmlift again\n     - If asked, use the data in temporary files\n";

inline constexpr const char* kWakeupFailed = "Failed to wakeup.";
inline constexpr const char* kChangeTo9600Failed = "ADCP failed to change to 9600 baud.";
inline constexpr const char* kSaveRateFailed = "ADCP failed to save baud rate.";
inline constexpr const char* kBootCodeEntryFailed = "Failed to get into boot code.";
inline constexpr const char* kInvalidDataMessage = "Invalid data found in firmware file\n\nUpgrade aborted";
// The refusal message: the boot code's answer (or "Response Timeout") between these two.
inline constexpr const char* kInvalidResponseBefore = "Invalid response received from ADCP:\n";
inline constexpr const char* kInvalidResponseAfter = "\n\nUpgrade aborted";
