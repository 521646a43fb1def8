#pragma once

#include <functional>
#include <string>
#include <vector>

// A second process for the tests: started with its own arguments, its
// standard output and error in a file, ended at the latest with the object.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
    ~ChildProcess(); // terminates the child if it still runs

    bool Start(const std::wstring &program, const std::vector<std::wstring> &args,
               const std::wstring &outputFile, std::string &error);
    // The exit code, or -1 when the child has not ended within msecs.
    int Wait(unsigned msecs);
    unsigned long Id() const { return m_id; }

private:
    void *m_process = nullptr;
    unsigned long m_id = 0;
};

// A program built beside the running test.
std::wstring ProgramBeside(const std::wstring &fileName);
// A new empty folder for one test's files.
std::wstring ScratchFolder();
// The bytes of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::wstring &path);
// The lines of a file, without line ends.
std::vector<std::string> ReadLines(const std::wstring &path);
// Polls condition until it holds or msecs have passed.
bool WaitUntil(const std::function<bool()> &condition, unsigned msecs);
// The top-level windows of that class and caption that belong to process id.
std::vector<void *> WindowsOfProcess(const std::wstring &className, const std::wstring &caption,
                                     unsigned long processId);
