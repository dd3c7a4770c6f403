/*
 * Writes the message and usage as text, then asks the raw arguments whether JSON is wanted, since
 * their parsing has failed; the JSON result carries the same message as its only observation.
 */
#include "app/console/BatchUsageError.h"

#include "app/console/ProgramArguments.h"
#include "ui/CUserInterface.h"
#include "ui/console/BatchOptions.h"
#include "ui/console/BatchResult.h"
#include "ui/console/CConsoleOutput.h"

int BatchUsageError(int argc, const char* const* argv, const std::string& strError, CConsoleOutput& output,
                    CConsoleOutput& errors)
{
    errors.Write(UsageErrorText(strError));
    if (BatchWantsJson(argc, argv)) {
        BatchObservations seen;
        seen.messages.push_back(strError);
        output.WriteLine(BatchResultJson(EXIT_USAGE, seen, nullptr));
    }
    return EXIT_USAGE;
}
