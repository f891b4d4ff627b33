#pragma once

#include "DspTypes.h"

namespace ambiro::peakcap
{

/** Coefficient sets of the library's low-pass designs. Each design takes a normalised frequency (cycles per sample)
    and returns a pass-through filter at 0.5 and above. A frequency that is not positive (a release time of zero or
    less, an unset rate) also yields pass-through: a bilinear design there would have its pole outside the unit
    circle. */
struct OnePoleCoefficients
{
    double b0 = 1.0, b1 = 0.0, a1 = 0.0;
};

struct BesselCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, b3 = 0.0, fb1 = 0.0, fb2 = 0.0, fb3 = 0.0;
};

struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, fb1 = 0.0, fb2 = 0.0;
};

OnePoleCoefficients designOnePoleLowpass (double f) noexcept;
BesselCoefficients designBesselSmoother (double f) noexcept;
BiquadCoefficients designBiquadLowpass (double f) noexcept;

/** First-order low-pass (bilinear), one state pair per channel. */
template <int Channels>
class OnePoleLowpass
{
public:
    using FrameType = Frame<Channels>;

    void setCoefficients (const OnePoleCoefficients& c) noexcept { coeffs = c; }
    void reset (double value = 0.0) noexcept { x1 = y1 = filledFrame<Channels> (value); }

    using Lanes = typename FrameLanes<Channels>::Type;

    /** The state in register form, for loops that run several filters side by side. */
    struct Registers
    {
        Lanes x1, y1;
    };

    Registers getRegisters() const noexcept
    {
        return { FrameLanes<Channels>::load (x1), FrameLanes<Channels>::load (y1) };
    }

    void setRegisters (const Registers& r) noexcept
    {
        FrameLanes<Channels>::store (x1, r.x1);
        FrameLanes<Channels>::store (y1, r.y1);
    }

    /** One frame. With instant attack an input below the previous output is taken as the output at once. */
    template <bool instantAttack = false>
    Lanes step (Registers& r, Lanes x) const noexcept
    {
        auto y = coeffs.b0 * x + coeffs.b1 * r.x1 + coeffs.a1 * r.y1;

        if constexpr (instantAttack)
            y = x < r.y1 ? x : y;

        r.x1 = x;
        r.y1 = y;
        return y;
    }

    template <bool instantAttack = false>
    void processBlock (const FrameType* in, FrameType* out, int n) noexcept
    {
        auto r = getRegisters();

        for (int i = 0; i < n; ++i)
            FrameLanes<Channels>::store (out[i], step<instantAttack> (r, FrameLanes<Channels>::load (in[i])));

        setRegisters (r);
    }

private:
    OnePoleCoefficients coeffs;
    FrameType x1 {}, y1 {};
};

/** Third-order Bessel low-pass (direct form I), used to smooth gains and envelopes without overshoot. */
template <int Channels>
class BesselSmoother
{
public:
    using FrameType = Frame<Channels>;

    void setCoefficients (const BesselCoefficients& c) noexcept { coeffs = c; }

    void reset (double value = 0.0) noexcept { x1 = x2 = x3 = y1 = y2 = y3 = filledFrame<Channels> (value); }

    using Lanes = typename FrameLanes<Channels>::Type;

    /** The state in register form, for loops that run several filters side by side. */
    struct Registers
    {
        Lanes x1, x2, x3, y1, y2, y3;
    };

    Registers getRegisters() const noexcept
    {
        using L = FrameLanes<Channels>;
        return { L::load (x1), L::load (x2), L::load (x3), L::load (y1), L::load (y2), L::load (y3) };
    }

    void setRegisters (const Registers& r) noexcept
    {
        using L = FrameLanes<Channels>;
        L::store (x1, r.x1);
        L::store (x2, r.x2);
        L::store (x3, r.x3);
        L::store (y1, r.y1);
        L::store (y2, r.y2);
        L::store (y3, r.y3);
    }

    Lanes step (Registers& r, Lanes x) const noexcept
    {
        const auto y = coeffs.b0 * x + coeffs.b1 * r.x1 + coeffs.b2 * r.x2 + coeffs.b3 * r.x3 + coeffs.fb1 * r.y1
                       + coeffs.fb2 * r.y2 + coeffs.fb3 * r.y3;
        r.x3 = r.x2;
        r.x2 = r.x1;
        r.x1 = x;
        r.y3 = r.y2;
        r.y2 = r.y1;
        r.y1 = y;
        return y;
    }

    void processBlock (const FrameType* in, FrameType* out, int n) noexcept
    {
        auto r = getRegisters();

        for (int i = 0; i < n; ++i)
            FrameLanes<Channels>::store (out[i], step (r, FrameLanes<Channels>::load (in[i])));

        setRegisters (r);
    }

private:
    BesselCoefficients coeffs;
    FrameType x1 {}, x2 {}, x3 {}, y1 {}, y2 {}, y3 {};
};

/** Second-order low-pass (direct form I) with unit DC gain. */
template <int Channels>
class BiquadFilter
{
public:
    using FrameType = Frame<Channels>;

    void setCoefficients (const BiquadCoefficients& c) noexcept { coeffs = c; }
    void reset (double value = 0.0) noexcept { x1 = x2 = y1 = y2 = filledFrame<Channels> (value); }

    template <bool instantAttack = false>
    FrameType processSample (const FrameType& in) noexcept
    {
        FrameType out;
        processBlock<instantAttack> (&in, &out, 1);
        return out;
    }

    template <bool instantAttack = false>
    void processBlock (FrameType* io, int n) noexcept
    {
        processBlock<instantAttack> (io, io, n);
    }

    using Lanes = typename FrameLanes<Channels>::Type;

    /** The state in register form, for loops that keep it there across frames. */
    struct Registers
    {
        Lanes x1, x2, y1, y2;
    };

    Registers getRegisters() const noexcept
    {
        using L = FrameLanes<Channels>;
        return { L::load (x1), L::load (x2), L::load (y1), L::load (y2) };
    }

    void setRegisters (const Registers& r) noexcept
    {
        using L = FrameLanes<Channels>;
        L::store (x1, r.x1);
        L::store (x2, r.x2);
        L::store (y1, r.y1);
        L::store (y2, r.y2);
    }

    template <bool instantAttack = false>
    Lanes step (Registers& r, Lanes x) const noexcept
    {
        auto y = coeffs.b0 * x + coeffs.b1 * r.x1 + coeffs.b2 * r.x2 + coeffs.fb1 * r.y1 + coeffs.fb2 * r.y2;

        if constexpr (instantAttack)
            y = x < r.y1 ? x : y;

        r.x2 = r.x1;
        r.x1 = x;
        r.y2 = r.y1;
        r.y1 = y;
        return y;
    }

    /** `in` and `out` may be the same array. */
    template <bool instantAttack = false>
    void processBlock (const FrameType* in, FrameType* out, int n) noexcept
    {
        auto r = getRegisters();

        for (int i = 0; i < n; ++i)
            FrameLanes<Channels>::store (out[i], step<instantAttack> (r, FrameLanes<Channels>::load (in[i])));

        setRegisters (r);
    }

private:
    BiquadCoefficients coeffs;
    FrameType x1 {}, x2 {}, y1 {}, y2 {};
};

} // namespace ambiro::peakcap
