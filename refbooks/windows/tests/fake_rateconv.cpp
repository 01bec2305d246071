// A stand-in for the rates converter in the tests: writes its arguments, one a line, to the
// file FAKE_RATECONV_ARGS, sleeps FAKE_RATECONV_SLEEP seconds, prints the bytes of the file
// FAKE_RATECONV_OUTPUT and ends with the exit code FAKE_RATECONV_EXIT.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (const char *argsFile = std::getenv("FAKE_RATECONV_ARGS")) {
        std::ofstream out(argsFile, std::ios::binary | std::ios::app);
        for (int i = 1; i < argc; ++i)
            out << argv[i] << '\n';
    }
    if (const char *sleepFor = std::getenv("FAKE_RATECONV_SLEEP"))
        sleep(unsigned(std::atoi(sleepFor)));
    if (const char *outputFile = std::getenv("FAKE_RATECONV_OUTPUT")) {
        std::ifstream in(outputFile, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        std::fflush(stdout);
    }
    const char *exitCode = std::getenv("FAKE_RATECONV_EXIT");
    return exitCode ? std::atoi(exitCode) : 0;
}
