#pragma once

#include <QString>
#include <QStringList>

// The program's own command-line options, --version and --help, and the
// refusal of options nobody knows.
class CommandLine
{
public:
    // Answers --version and --help on standard output before any window,
    // display or instance check exists, so that they work on a machine
    // without a display and while another copy runs. True when the program
    // is to end now with *exitCode.
    static bool answerEarly(int argc, char** argv, int* exitCode);

    // The options in arguments (the toolkit's own already taken out) that
    // the program does not know; empty when there are none.
    static QStringList unknownOptions(const QStringList& arguments);
};
