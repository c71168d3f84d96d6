/*
 * Runs numbered inputs through the bundle's component in forked child processes that report back
 * over a pipe, one text line per event. runBatch forks a child that writes "start N" before each
 * input and "done N failure" after it, with a one-shot real-time timer armed around each input so
 * that a hang ends the child with SIGALRM. The parent reads the whole pipe, reaps the child and
 * parses the lines into a BatchResult. run walks the range batch by batch. When a batch does not
 * end cleanly with its last input finished, findCulprit reruns inputs alone and keeps failing
 * inputs as files in the temporary directory.
 */
#include "IsolatedStateRun.h"
#include "ComponentStreams.h"

#include "HostHarness.h"

#include <csignal>
#include <cstring>
#include <sstream>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumaris::host
{
namespace
{
void writeLine (int fd, const std::string& text)
{
    // The parser reads one event per line, so newlines inside the text, such as a multi-line
    // failure message, become spaces; otherwise the tail of a message would be parsed as a new
    // event.
    auto line = text;

    for (auto& c : line)
        if (c == '\n')
            c = ' ';

    line += '\n';

    // write may take only part of the buffer, so this loops until the whole line is out; on an
    // error or a zero write the rest of the line is dropped.
    for (size_t done = 0; done < line.size();)
    {
        const auto written = ::write (fd, line.data() + done, line.size() - done);

        if (written <= 0)
            return;

        done += (size_t) written;
    }
}

std::string readAll (int fd)
{
    std::string text;
    char buffer[4096];

    for (;;)
    {
        // The loop ends at end of file, which comes only once every write end is closed: the
        // child's when it exits, and the parent's own, which it closes before calling this.
        const auto count = ::read (fd, buffer, sizeof (buffer));

        if (count <= 0)
            return text;

        text.append (buffer, (size_t) count);
    }
}

/** Ends the child with SIGALRM unless disarmed in time. */
void armTimer (int milliseconds)
{
    itimerval timer {};
    // Only it_value is set, so the timer fires once. For 1250 ms this gives 1 s and 250000 µs; a
    // value of zero disarms the timer.
    timer.it_value.tv_sec = milliseconds / 1000;
    timer.it_value.tv_usec = (milliseconds % 1000) * 1000;
    setitimer (ITIMER_REAL, &timer, nullptr);
}

} // namespace

struct IsolatedStateRun::BatchResult
{
    int status = 0;
    // Stays -1 when no "start" line was read, meaning the child died before its first input.
    int lastStarted = -1;
    bool lastFinished = false;
    std::string setupError;
    std::vector<std::string> failures;

    // Only exit code zero counts; death by a signal (the timer or a crash) or any nonzero exit
    // does not.
    bool endedNormally() const { return WIFEXITED (status) && WEXITSTATUS (status) == 0; }
};

IsolatedStateRun::IsolatedStateRun (const juce::String& nameIn, MakeInput makeInputIn, Check checkIn)
    : name (nameIn), makeInput (std::move (makeInputIn)), check (std::move (checkIn))
{
}

juce::File IsolatedStateRun::keptInput (int index) const
{
    // The same index always gives the same file, so a rerun overwrites an earlier copy and a
    // passing rerun can delete it.
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile ("lumaris-" + name + "-input-" + juce::String (index) + ".bin");
}

IsolatedStateRun::BatchResult IsolatedStateRun::runBatch (int first, int end, bool keepInput) const
{
    int fds[2];
    BatchResult result;

    if (pipe (fds) != 0)
    {
        result.setupError = "no pipe to a child process";
        return result;
    }

    const auto pid = fork();

    // The child loads the bundle afresh, so each batch starts from a component no earlier batch
    // has touched.
    if (pid == 0)
    {
        ::close (fds[0]);
        BundleComponent component (builtBundle());

        if (component.getError().isNotEmpty())
        {
            writeLine (fds[1], "error " + component.getError().toStdString());
            // The exit code is zero even so; the parent recognises this case by the "error" line,
            // not by the status.
            _exit (0);
        }

        for (int index = first; index < end; ++index)
        {
            // Written before the work, so that if the child dies, the last "start" without a
            // "done" names the input it was on.
            writeLine (fds[1], "start " + std::to_string (index));
            // The time limit covers building the input, writing it to disk and the check.
            armTimer (millisecondsPerInput);

            const auto input = makeInput (component, index);

            // The input is saved before the check so that the file survives a crash inside the
            // check.
            if (keepInput)
                keptInput (index).replaceWithData (input.getData(), input.getSize());

            const auto failure = check (component, input, index);
            armTimer (0);
            writeLine (fds[1], "done " + std::to_string (index) + " " + failure.toStdString());
        }

        // _exit rather than exit, so the child runs none of the atexit handlers or static
        // destructors it inherited from the parent.
        _exit (0);
    }

    ::close (fds[1]);
    // The parent closes its write end before this, or readAll would never reach end of file. It
    // reads everything before waitpid, so a child blocked on a full pipe is drained rather than
    // waited on.
    std::istringstream lines (readAll (fds[0]));
    ::close (fds[0]);
    waitpid (pid, &result.status, 0);

    for (std::string line; std::getline (lines, line);)
    {
        std::istringstream fields (line);
        std::string kind;
        int index = -1;
        fields >> kind;

        if (kind == "error")
        {
            // Drops the six characters of "error ".
            result.setupError = line.substr (6);
            continue;
        }

        fields >> index;
        std::string failure;
        // Whatever follows the index and its spaces is the failure text, which is empty when the
        // check passed.
        std::getline (fields >> std::ws, failure);

        // Each line overwrites these, so after the loop they describe the last event: a "start 7"
        // with no "done 7" leaves lastStarted 7 and lastFinished false.
        result.lastStarted = index;
        result.lastFinished = kind == "done";

        if (kind == "done" && ! failure.empty())
            result.failures.push_back ("input " + std::to_string (index) + ": " + failure);
    }

    return result;
}

namespace
{
std::string describeDeath (int status, int millisecondsPerInput)
{
    // SIGALRM comes from armTimer's timer, so this signal is reported as a hang.
    if (WIFSIGNALED (status) && WTERMSIG (status) == SIGALRM)
        return "hung (no result within " + std::to_string (millisecondsPerInput) + " ms)";

    if (WIFSIGNALED (status))
        return std::string ("crashed with ") + strsignal (WTERMSIG (status));

    return "ended the process with exit code " + std::to_string (WEXITSTATUS (status)) + " (see the report above)";
}
} // namespace

std::vector<std::string> IsolatedStateRun::findCulprit (int batchFirst, const BatchResult& crashed) const
{
    // The last input started is the one the child was on when it died or overran.
    const auto suspect = crashed.lastStarted;
    const auto alone = runBatch (suspect, suspect + 1, true);

    if (! alone.endedNormally())
        return { "input " + std::to_string (suspect) + " " + describeDeath (alone.status, millisecondsPerInput)
                 + "; it is kept in " + keptInput (suspect).getFullPathName().toStdString() };

    // Alone it passes: an earlier input of the batch left the component broken.
    keptInput (suspect).deleteFile();
    std::vector<std::string> found;

    // Each earlier input of the batch runs alone in its own child; any that fails alone is
    // reported and its file kept, and the files of the others are deleted.
    for (int index = batchFirst; index < suspect; ++index)
    {
        const auto earlier = runBatch (index, index + 1, true);

        if (! earlier.endedNormally())
            found.push_back ("input " + std::to_string (index) + " " + describeDeath (earlier.status, millisecondsPerInput)
                             + "; it is kept in " + keptInput (index).getFullPathName().toStdString());
        else
            keptInput (index).deleteFile();
    }

    // When no input fails alone, the death needs the sequence, so the batch's original death is
    // reported with its range: for batchFirst 100 and suspect 105, inputs 100 to 104.
    if (found.empty())
        found.push_back ("input " + std::to_string (suspect) + " " + describeDeath (crashed.status, millisecondsPerInput)
                         + " after inputs " + std::to_string (batchFirst) + " to " + std::to_string (suspect - 1)
                         + " of its batch, though each of them passes alone");

    return found;
}

std::vector<std::string> IsolatedStateRun::run (int first, int count)
{
    std::vector<std::string> failures;
    const auto end = first + count;

    // The failure cap is checked only between batches, and a batch can add several lines, so the
    // list can grow past maxFailures.
    for (int next = first; next < end && (int) failures.size() < maxFailures;)
    {
        // For first 0, count 250 and batchSize 100, the batches are 0 to 99, 100 to 199 and 200 to
        // 249.
        const auto batchEnd = std::min (next + batchSize, end);
        const auto result = runBatch (next, batchEnd, false);
        failures.insert (failures.end(), result.failures.begin(), result.failures.end());

        if (! result.setupError.empty())
        {
            failures.push_back ("the bundle's component is unusable: " + result.setupError);
            break;
        }

        // A clean exit is not enough on its own: the batch's last input must also have started and
        // finished.
        if (result.endedNormally() && (result.lastStarted == batchEnd - 1 && result.lastFinished))
        {
            next = batchEnd;
            continue;
        }

        // Without a started input, next could not advance, so the run stops here.
        if (result.lastStarted < 0)
        {
            failures.push_back ("a child " + describeDeath (result.status, millisecondsPerInput) + " before its first input");
            break;
        }

        const auto culprits = findCulprit (next, result);
        failures.insert (failures.end(), culprits.begin(), culprits.end());
        // Resumes after the suspect; the rest of the crashed batch runs in the next batch, which
        // starts there.
        next = result.lastStarted + 1;
    }

    if ((int) failures.size() >= maxFailures)
        failures.push_back ("stopped after " + std::to_string (maxFailures) + " failing inputs");

    return failures;
}

std::string describe (const std::vector<std::string>& failures)
{
    std::string text;

    for (const auto& failure : failures)
        text += failure + "\n";

    return text;
}

int sanitizerSlowdown()
{
   #if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    // GCC defines the __SANITIZE_ macros, while Clang reports its sanitizers through
    // __has_feature.
    return 3;
   #elif defined (__has_feature)
    #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer)
    return 3;
    #else
    return 1;
    #endif
   #else
    return 1;
   #endif
}

juce::String saveAndCheck (BundleComponent& component, juce::MemoryBlock& saved)
{
    // When the save fails, the block is not inspected at all.
    if (! component.getState (saved))
        return "getState failed";

    return streams::problemsWithSavedStream (saved);
}
} // namespace lumaris::host
