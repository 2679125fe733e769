// The crash catcher: the exception lines and the signal mapping, the map-file annotation, the logical address
// of code, and whole crashes. A crash runs in a child process (this test program again, running only the child
// test below) in a scratch folder, which must leave a complete "crash.txt" there, end by its signal and have the
// notice printed by the fresh process that the catcher starts.
#include "shell/CrashCatcher.h"

#include "platform/process/SignalSafeText.h"
#include "shell/PyxoAppBase.h"
#include "tests/TestHelpers.h"
#include "tests/UnreadableFileScope.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// Checks the crash catcher in two ways: its pure helpers (the signal-to-code mapping, the
// exception line, the logical address and the map-file annotation) are called directly, and whole
// crashes are run out of process. For a whole crash, RunCrashingChild copies this process's
// environment, puts the crash kind (and optionally a data folder) into it, and spawns this same
// binary filtered to the child test. It then reads stderr to its end, waits for the exit status
// and reads the report file. The child test installs the catcher and then crashes as the
// environment asks.
extern char** environ;

// The crashes, with external linkage so that the report can name them; the sanitizers must not catch them first.
namespace CrashTestFunctions {

// The pointer itself is volatile, so the compiler cannot know it is null and must emit the store.
__attribute__((noinline, no_sanitize("address", "undefined"))) void WriteThroughNull()
{
    volatile int* volatile target = nullptr;
    *target = 1;
}

__attribute__((noinline, no_sanitize("address", "undefined"))) void DivideByZero()
{
    volatile int one = 1; // both read at run time: 1 / x alone compiles to a comparison
    volatile int zero = 0;
    // The result is volatile too, so the division is not dropped as unused; the test below expects
    // it to end the child by SIGFPE.
    volatile int result = one / zero;
    (void)result;
}

// Its address also serves as a known code address for the logical-address test.
[[gnu::noinline]] void CallAbort()
{
    std::abort();
}

// Calling through a volatile pointer forces a real indirect call, so the fault happens at the
// target address, which lies in no module.
__attribute__((noinline, no_sanitize("address", "undefined"))) void JumpTo(uintptr_t address)
{
    void (*volatile function)() = reinterpret_cast<void (*)()>(address);
    function();
}

} // namespace CrashTestFunctions

namespace {

namespace fs = std::filesystem;

// Holds the crash kind; only its presence lets the child test run at all.
constexpr const char* kChildVariable = "ILVANE_CRASH_CHILD";
constexpr const char* kDataFolderVariable = "ILVANE_CRASH_CHILD_DATA";

// The report's "Product: Crash Test" and "Version: 2.5" lines are checked against these two
// values.
class CrashTestApp : public Pyxo::PyxoAppBase {
public:
    CrashTestApp()
    {
        mProductName = "Crash Test";
        mProductVersion = "2.5";
    }
};

// Runs only as the child of the crash tests below, which name the crash in the environment.
TEST(CrashCatcherChild, CrashesAsAsked)
{
    const char* kind = std::getenv(kChildVariable);
    // Skipped in an ordinary run of the test program, where the variable is unset.
    if (!kind)
        GTEST_SKIP() << "runs only as the child of the crash tests";
    // No core file, wherever the system would put one.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // A zero core limit is not applied when the system pipes cores to a handler; marking the
    // process not dumpable covers that case.
    prctl(PR_SET_DUMPABLE, 0);

    CrashTestApp app;
    Pyxo::CrashCatcher::Install();
    // Set up only in the data-folder case; since the child never returns, the scope is still in
    // force when the catcher writes.
    std::optional<TestSupport::UnreadableFileScope> readOnlyHere;
    if (const char* data = std::getenv(kDataFolderVariable)) {
        // As installed: the working folder is the program's data, which this user may not write.
        Pyxo::CrashCatcher::SetReportFolder(data);
        // The current path is the folder the spawn changed into, the "share" folder of the
        // installed-program test.
        readOnlyHere.emplace(fs::current_path());
    }
    const std::string crash = kind;
    if (crash == "null")
        CrashTestFunctions::WriteThroughNull();
    else if (crash == "divide")
        CrashTestFunctions::DivideByZero();
    else if (crash == "abort")
        CrashTestFunctions::CallAbort();
    else if (crash.rfind("jump ", 0) == 0)
        CrashTestFunctions::JumpTo(std::stoull(crash.substr(5), nullptr, 16));
    // Reached only if no crash happened or the kind is unknown.
    FAIL() << "no crash of kind " << crash;
}

struct ChildRun {
    // Raw waitpid status, read with WIFSIGNALED and WTERMSIG.
    int status = 0;
    std::string errors; // the child's stderr, the fresh process's included
    std::string report; // crash.txt
};

/// The crash in a child working in `folder`; its report is read from `dataFolder` when one is given to it.
ChildRun RunCrashingChild(const std::string& kind, const fs::path& folder, const fs::path& dataFolder = {})
{
    // Keeps the parent's environment, except ASAN_OPTIONS, which is rebuilt below. The prefix test
    // drops both child variables, since the data variable's name starts with the child variable's
    // name.
    std::vector<std::string> variables;
    std::string sanitizerOptions;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        // 13 is the length of "ASAN_OPTIONS="; the kept options get a trailing colon so the added
        // ones follow them.
        if (variable.rfind("ASAN_OPTIONS=", 0) == 0)
            sanitizerOptions = variable.substr(13) + ":";
        else if (variable.rfind(kChildVariable, 0) != 0)
            variables.push_back(variable);
    }
    variables.push_back(std::string(kChildVariable) + "=" + kind);
    if (!dataFolder.empty())
        variables.push_back(std::string(kDataFolderVariable) + "=" + dataFolder.string());
    // The address sanitizer has handlers of its own for these signals; the child's are the catcher's. Its leak
    // check would report what a crashed process never frees.
    variables.push_back("ASAN_OPTIONS=" + sanitizerOptions +
                        "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:detect_leaks=0");
    // These pointers point into the strings in `variables`, which must stay unchanged until the
    // spawn has happened.
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);

    // Re-runs this test binary; the filter selects the child test alone.
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=CrashCatcherChild.CrashesAsAsked";
    char* arguments[] = {program.data(), filter.data(), nullptr};

    int pipeEnds[2];
    // Close-on-exec keeps both ends out of the child; the dup2 onto stderr makes a copy without
    // that flag, so the child keeps only that copy.
    EXPECT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child works in `folder`, so a report written to the working folder lands there.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed, or the read below would never see end of file.
    close(pipeEnds[1]);
    EXPECT_EQ(spawned, 0);

    ChildRun run;
    // Read to the end: the fresh process that prints the notice holds the pipe too.
    char data[4096];
    // A read of 0 is end of file, which comes only when every writer has closed. An interrupted
    // read is retried, and any other error ends the loop.
    for (ssize_t n; (n = read(pipeEnds[0], data, sizeof data)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        run.errors.append(data, static_cast<size_t>(n));
    }
    close(pipeEnds[0]);
    // Waiting after the pipe is drained means the child cannot block on a full pipe while the
    // parent waits for it.
    waitpid(child, &run.status, 0);
    // The child's own scratch folders outlive it: a crashed test program cleans nothing up.
    std::error_code ignored;
    // The child's scratch folders are named after its pid, which only the parent knows once the
    // child is gone.
    fs::remove_all(fs::temp_directory_path() / ("ilvane-test-" + std::to_string(child)), ignored);

    // A missing report reads as an empty string, which then fails the first-line checks.
    std::ifstream file((dataFolder.empty() ? folder : dataFolder) / Pyxo::CrashCatcher::kReportFileName,
                       std::ios::binary);
    run.report.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return run;
}

struct CrashCase {
    const char* kind;
    int signal;
    const char* firstLine;
    bool withMapFile;
};

TEST(CrashCatcher, ACrashLeavesACompleteReportAndEndsByItsSignal)
{
    // The abort is the one case expected to give the unknown-exception line. The last case repeats
    // the null write with a map file beside it.
    const CrashCase cases[] = {
        {"null", SIGSEGV, "Exception: Access Violation (code 0xc0000005) at address ", false},
        {"divide", SIGFPE, "Exception: Integer Divide by Zero (code 0xc0000094) at address ", false},
        {"abort", SIGABRT, "Unknown exception: (code 0xe0000006) at address ", false},
        {"null", SIGSEGV, "Exception: Access Violation (code 0xc0000005) at address ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.withMapFile ? " beside a map file" : ""));
        // A fresh folder for each case, so no report from an earlier case can be read.
        const TestHelpers::ScratchFolder scratch("crash");
        const fs::path& folder = scratch.Path();
        if (c.withMapFile) {
            // A symbol at the start of every segment: whatever segment the crash lies in gets a name.
            std::ofstream map(folder / "program.map");
            // Nine lines, " 0001:00000000 _segment1" through segment 9, each naming offset zero of
            // its segment.
            for (int segment = 1; segment <= 9; ++segment)
                map << " 000" << segment << ":00000000       _segment" << segment << "   00401000 f   x.obj\n";
        }

        const ChildRun run = RunCrashingChild(c.kind, folder);
        const std::string& report = run.report;
        ASSERT_TRUE(WIFSIGNALED(run.status)) << "status " << run.status << "\n" << run.errors;
        EXPECT_EQ(WTERMSIG(run.status), c.signal);

        // rfind at position 0 checks that the report starts with the line.
        EXPECT_EQ(report.rfind(c.firstLine, 0), 0u) << report;
        // A second exception line would mean the handler wrote a report twice.
        for (const char* second : {"\nException: ", "\nUnknown exception: "})
            EXPECT_EQ(report.find(second), std::string::npos) << "one report only";
        EXPECT_EQ(report.find("\r\r"), std::string::npos) << "carriage returns written once";
        // Every line feed must follow a carriage return; `at > 0` keeps the index in range.
        for (size_t at = report.find('\n'); at != std::string::npos; at = report.find('\n', at + 1))
            ASSERT_TRUE(at > 0 && report[at - 1] == '\r') << "a bare line feed at " << at;
        // "CrashTestFunctions::" requires the crashing function to be named in the report.
        for (const char* piece :
             {"\r\nModule: ", "\r\nLogical Address: ", "\r\n\r\n", "CrashTestFunctions::", "\r\nRIP:", "\r\nFlags:",
              "\r\nSystem Ver: ", "\r\n\r\nProduct: Crash Test\r\n", "\r\nVersion: 2.5\r\n", "\r\nTime Loaded: "})
            EXPECT_NE(report.find(piece), std::string::npos) << piece << "\n" << report;
        if (c.withMapFile) {
            EXPECT_NE(report.find("Logical Address: _segment"), std::string::npos) << report;
        }

        const std::string path = (folder / Pyxo::CrashCatcher::kReportFileName).string();
        EXPECT_NE(run.errors.find("Fatal Error!"), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find(path), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find("Exception at "), std::string::npos) << run.errors;
        // The sanitizer must not have reported the crash before the catcher did.
        EXPECT_EQ(run.errors.find("Sanitizer"), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find("runtime error"), std::string::npos) << run.errors;
    }
}

TEST(CrashCatcher, AnInstalledProgramLeavesItsReportInThePlayersDataFolder)
{
    const TestHelpers::ScratchFolder scratch("crash");
    const fs::path share = scratch.Path() / "share";
    // This folder does not exist before the crash.
    const fs::path data = scratch.Path() / "home" / "Crash Test"; // made by the catcher
    fs::create_directories(share);
    const ChildRun run = RunCrashingChild("null", share, data);
    ASSERT_TRUE(WIFSIGNALED(run.status)) << "status " << run.status << "\n" << run.errors;
    EXPECT_EQ(run.report.rfind("Exception: Access Violation", 0), 0u) << run.report;
    EXPECT_NE(run.errors.find("The crash report is in " + (data / "crash.txt").string() + "."), std::string::npos)
        << "the notice names the file written\n"
        << run.errors;
    // The working folder must not get a report as well.
    EXPECT_FALSE(fs::exists(share / "crash.txt"));
}

TEST(CrashCatcher, AJumpToAnUnmappedAddressLeavesAReport)
{
    // Addresses that no module maps, so the report gives "Module: unknown".
    for (const char* address : {"10", "8", "deadbeef000"}) {
        SCOPED_TRACE(std::string("jump to 0x") + address);
        const TestHelpers::ScratchFolder scratch("crash");
        const ChildRun run = RunCrashingChild(std::string("jump ") + address, scratch.Path());
        ASSERT_TRUE(WIFSIGNALED(run.status)) << "status " << run.status << "\n" << run.errors;
        EXPECT_EQ(WTERMSIG(run.status), SIGSEGV);
        const std::string& report = run.report;
        EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005) at address ", 0), 0u) << report;
        for (const char* piece :
             {"\r\nModule: unknown\r\n", "\r\nRIP:", "\r\nSystem Ver: ", "\r\nProduct: Crash Test\r\n"})
            EXPECT_NE(report.find(piece), std::string::npos) << piece << "\n" << report;
        EXPECT_NE(run.errors.find("Fatal Error!"), std::string::npos) << run.errors;
    }
}

TEST(CrashCatcher, SignalsMapToExceptionCodes)
{
    struct SignalCase {
        int signal;
        int code;
        uint64_t fault;
        uint32_t exception;
    };
    // Stands for the stack pointer at the fault; the mapping weighs the fault address against it.
    const uint64_t sp = 0x7FFF00010000;
    // A map error 64 bytes below sp gets 0xC00000FD rather than the plain 0xC0000005 given for a
    // fault at address zero.
    const SignalCase cases[] = {
        {SIGSEGV, SEGV_MAPERR, 0, 0xC0000005},       {SIGSEGV, SEGV_ACCERR, 0x1000, 0xC0000005},
        {SIGSEGV, SEGV_MAPERR, sp - 64, 0xC00000FD}, {SIGBUS, BUS_ADRALN, 0x1001, 0x80000002},
        {SIGBUS, BUS_ADRERR, 0x1000, 0xC0000006},    {SIGFPE, FPE_INTDIV, 0, 0xC0000094},
        {SIGFPE, FPE_INTOVF, 0, 0xC0000095},         {SIGFPE, FPE_FLTDIV, 0, 0xC000008E},
        {SIGFPE, FPE_FLTINV, 0, 0xC0000090},         {SIGILL, ILL_ILLOPC, 0, 0xC000001D},
        {SIGILL, ILL_PRVOPC, 0, 0xC0000096},         {SIGABRT, SI_TKILL, 0, 0xE0000006},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "signal " << c.signal << " code " << c.code);
        EXPECT_EQ(Pyxo::CrashCatcher::ExceptionCodeOf(c.signal, c.code, c.fault, sp), c.exception);
    }
}

TEST(CrashCatcher, ExceptionLines)
{
    // The code is printed in lowercase hex without padding ("0x0"). The address is printed as 16
    // uppercase hex digits, and the thread in uppercase hex unpadded. A code with no name gets
    // "Unknown exception:".
    const struct {
        uint32_t code;
        const char* line;
    } cases[] = {
        {0xC0000005, "Exception: Access Violation (code 0xc0000005) at address 00000000004011A0 in thread 1F2\r\n"},
        {0x00000000, "Exception: Wait 0 (code 0x0) at address 00000000004011A0 in thread 1F2\r\n"},
        {0xC000013A, "Exception: Ctrl+C Exit (code 0xc000013a) at address 00000000004011A0 in thread 1F2\r\n"},
        {0xE06D7363, "Unknown exception: (code 0xe06d7363) at address 00000000004011A0 in thread 1F2\r\n"},
    };
    for (const auto& c : cases) {
        char buffer[256];
        // Writes into the fixed buffer on the stack.
        Platform::SignalSafeText line(buffer, sizeof buffer);
        Pyxo::CrashCatcher::AppendExceptionLine(line, c.code, 0x4011A0, 0x1F2);
        EXPECT_EQ(line.View(), c.line);
    }
}

TEST(CrashCatcher, CodeLiesInALoadableSegmentOfThisProgram)
{
    char module[256];
    uint32_t segment = 0;
    uint64_t offset = 0;
    ASSERT_TRUE(Pyxo::CrashCatcher::GetLogicalAddress(reinterpret_cast<uint64_t>(&CrashTestFunctions::CallAbort),
                                                      module, sizeof module, segment, offset));
    // The module is named by the executable's file name alone, and segments are numbered from 1.
    EXPECT_STREQ(module, fs::read_symlink("/proc/self/exe").filename().c_str());
    EXPECT_GE(segment, 1u);
    // An address in no loaded module gives false.
    EXPECT_FALSE(Pyxo::CrashCatcher::GetLogicalAddress(0x10, module, sizeof module, segment, offset));
}

// Symbol lines are "section:offset name address object". The line table lists pairs of a source
// line and its section:offset, all in section 0001.
const char* const kMapFile = " Address         Publics by Value              Rva+Base     Lib:Object\n"
                             "\n"
                             " 0001:00000010       _main   00401010 f   main.obj\n"
                             " 0001:00000100       _ZN4Pyxo11PyxoAppBase4InitEv   00401100 f   app.obj\n"
                             " 0003:00000020       _gTable   00403020     data.obj\n"
                             "\n"
                             "Line numbers for main.obj(c:\\src\\main.cpp) segment .text\n"
                             "\n"
                             "    12 0001:00000010    13 0001:00000014    15 0001:0000001C    16 0001:00000022\n";

struct MapCase {
    const char* name;
    const char* text;
    const char* annotated;
};

TEST(CrashCatcher, MapFilesNameTheLogicalAddresses)
{
    // The nearest symbol at or below the offset is used: 0x18 is _main (0x10) + 0x8, and the
    // nearest line at or below is 13 at 0x14, + 0x4. The decorated name at 0x100 is demangled, and
    // its line is 16 at 0x22, giving 0x104 - 0x22 = 0xE2. For _gTable, 0xFFFFFF - 0x20 = 0xFFFFDF,
    // and no line is added outside section 0001. An exact symbol hit drops "+0x0", though the line
    // keeps it. Text that is not eight hex digits after "NNNN:" is left alone.
    const MapCase cases[] = {
        {"inside a symbol, with its source line", "at 0001:00000018 ok",
         "at _main+0x8\r\n    c:\\src\\main.cpp line 13 +0x4 ok"},
        {"exactly a symbol", "0001:00000010", "_main\r\n    c:\\src\\main.cpp line 12 +0x0"},
        {"a decorated name", "0001:00000104", "Pyxo::PyxoAppBase::Init()+0x4\r\n    c:\\src\\main.cpp line 16 +0xE2"},
        {"above the last symbol", "0003:00FFFFFF", "_gTable+0xFFFFDF"},
        {"below the first symbol", "0001:00000008", "0001:00000008"},
        {"a section without symbols", "0002:00000018", "0002:00000018"},
        {"not an address", "Module: x\r\nEAX:00000001 CS:0023", "Module: x\r\nEAX:00000001 CS:0023"},
        {"cut off by the end of the text", "0001:0000001", "0001:0000001"},
        {"two in a row", "0001:00000011 0003:00000020", "_main+0x1\r\n    c:\\src\\main.cpp line 12 +0x1 _gTable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream map(kMapFile);
        std::string text = c.text;
        Pyxo::CrashCatcher::ApplyMapFile(text, map);
        EXPECT_EQ(text, c.annotated);
    }
}

} // namespace
