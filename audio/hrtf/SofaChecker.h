#pragma once

#include <juce_core/juce_core.h>

namespace ambiro
{

/** Opens SOFA data in the checker process ("ambiro-sofa-check", installed
    beside the program) before the program reads it itself.

    libmysofa's reader is not safe on malformed input: a truncated file can
    smash its stack. The checker runs the same library calls as the program
    on the same bytes, under CPU-time and memory limits; only data that it
    finds usable is read in the program. The bytes reach the checker through
    an anonymous in-memory file as its standard input, so the checked bytes
    are the ones the program loads afterwards.

    Any thread; check() blocks until the checker has finished (tens of
    milliseconds for a typical file).
*/
class SofaChecker
{
public:
    enum class Verdict
    {
        usable,     // the checker opened the data and found it usable
        malformed,  // it refused the data, crashed on it or ran out of time or memory
        unavailable // nothing could be checked (no checker, no process, a hung checker)
    };

    struct Result
    {
        Verdict verdict = Verdict::unavailable;
        juce::String detail; // the checker's last line, or what went wrong
    };

    struct Limits
    {
        int cpuSeconds = 10;
        int memoryMegabytes = 512;
        int wallSeconds = 60;

        /** Generous limits for data of this size: a usable file never meets them. */
        static Limits forDataSize (size_t numBytes) noexcept;
    };

    static constexpr const char* programName = "ambiro-sofa-check";

    /** The checker in use: the one set with setProgram(), else the one
        beside the running executable.
    */
    static juce::File getProgram();

    /** Uses another checker program (tests, which are built elsewhere). */
    static void setProgram (const juce::File& program);

    /** Checks data with getProgram() and limits for its size. */
    static Result check (const juce::MemoryBlock& data);

    static Result check (const juce::File& program, const juce::MemoryBlock& data, const Limits& limits);
};

} // namespace ambiro
