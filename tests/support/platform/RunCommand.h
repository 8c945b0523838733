#pragma once

// Test support for running a program as a user would from a shell: its exit code and what it
// wrote to standard output and standard error.
//
//   const auto run = rovadel::test::RunCommand("ogrinfo -so '" + path + "' 'Direction Points'");
//   EXPECT_EQ(run.code, 0) << run.err;

#include "support/platform/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace rovadel::test
{
struct CommandOutcome
{
    int code = -1; // the exit code; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs command through the shell, with nothing on standard input.
inline CommandOutcome RunCommand(const std::string& command)
{
    const TempFolder folder;
    const auto out = folder.Path() / "out.txt";
    const auto err = folder.Path() / "err.txt";
    const std::string line =
        command + " </dev/null >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(line.c_str());
    const auto read = [](const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    CommandOutcome outcome;
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = read(out);
    outcome.err = read(err);
    return outcome;
}
// The lines of a program's output, without their line ends.
inline std::vector<std::string> OutputLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
} // namespace rovadel::test
