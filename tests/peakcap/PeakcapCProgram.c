/* A plain C caller of Peakcap: includes only the public header, links the shared library and calls all twenty
   exports. Exits with 0 when every check holds. */

#include "Peakcap.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

/* Feeds two loud tones through a main limiter and an output limiter, in double and float, stereo
   and mono, and bounds each result. One handle of each kind is created, given its rate, reset and
   parameters, and then reused for all the processing calls. Failed checks add to a shared counter
   that decides the exit status, so one run can report several failures. */
#define FRAMES 4800

static int failures = 0;

static void check (int condition, const char* what)
{
    if (! condition)
    {
        fprintf (stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

/* Either pointer may be NULL, which skips that format, so one helper serves both double and float
   buffers. A count of zero passes. */
static int allFiniteAndBelow (const double* d, const float* f, int n, double limit)
{
    int i;
    for (i = 0; i < n; ++i)
    {
        /* The comparison is negated rather than written as >= because NaN compares false with
           everything: this form rejects NaN as well as infinity. */
        if (d != NULL && ! (fabs (d[i]) < limit))
            return 0;
        if (f != NULL && ! (fabs ((double) f[i]) < limit))
            return 0;
    }
    return 1;
}

int main (void)
{
    /* Static storage keeps these buffers, 230400 bytes with the float ones, off the stack. */
    static double inL[FRAMES], inR[FRAMES], outL[FRAMES], outR[FRAMES];
    static float inLf[FRAMES], inRf[FRAMES], outLf[FRAMES], outRf[FRAMES];
    const double mainValues[11] = { 2.0, -0.3, 1.5, 3.0, 50.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0 };
    PeakcapLimiter* limiter;
    PeakcapOutputLimiter* output;
    int i;

    for (i = 0; i < FRAMES; ++i)
    {
        /* Left peaks near 2.0 and right at 1.5, both well above full scale, so the limiters have
           something to reduce. */
        inL[i] = 2.0 * sin (0.05 * i);
        inR[i] = 1.5 * cos (0.031 * i);
        inLf[i] = (float) inL[i];
        inRf[i] = (float) inR[i];
    }

    limiter = Vrekh_Limiter_Create();
    output = Vrekh_OutputLimiter_Create();
    check (limiter != NULL && output != NULL, "create");
    /* Everything below needs both handles, so this is the one failure that ends the run early. */
    if (limiter == NULL || output == NULL)
        return 1;

    Vrekh_Limiter_setSampleRate (limiter, 48000.0);
    Vrekh_Limiter_reset (limiter);
    for (i = 0; i < 11; ++i)
        Vrekh_Limiter_setParamValue (limiter, i, mainValues[i]);
    check (Vrekh_Limiter_getLatency (limiter) == 20, "main limiter latency at 48000 Hz");

    Vrekh_OutputLimiter_setSampleRate (output, 48000.0);
    Vrekh_OutputLimiter_reset (output);
    Vrekh_OutputLimiter_setParamValue (output, PEAKCAP_OUTPUT_INPUT_GAIN, 0.0);
    Vrekh_OutputLimiter_setParamValue (output, PEAKCAP_OUTPUT_ENABLE, 1.0);
    Vrekh_OutputLimiter_setParamValue (output, PEAKCAP_OUTPUT_CEILING, -0.2);
    check (Vrekh_OutputLimiter_getLatency (output) == 164, "output limiter latency at 48000 Hz");

    Vrekh_Limiter_processSamplesStereo (limiter, inL, inR, outL, outR, FRAMES);
    check (allFiniteAndBelow (outL, NULL, FRAMES, 2.0) && allFiniteAndBelow (outR, NULL, FRAMES, 2.0),
           "main limiter stereo");
    Vrekh_Limiter_processSamplesStereo_float (limiter, inLf, inRf, outLf, outRf, FRAMES);
    check (allFiniteAndBelow (NULL, outLf, FRAMES, 2.0) && allFiniteAndBelow (NULL, outRf, FRAMES, 2.0),
           "main limiter stereo float");
    Vrekh_Limiter_processSamplesMono (limiter, inL, outL, FRAMES);
    check (allFiniteAndBelow (outL, NULL, FRAMES, 2.0), "main limiter mono");
    Vrekh_Limiter_processSamplesMono_float (limiter, inLf, outLf, FRAMES);
    check (allFiniteAndBelow (NULL, outLf, FRAMES, 2.0), "main limiter mono float");

    /* The output limiter is fully on after this reset: past its latency nothing exceeds the ceiling. */
    Vrekh_OutputLimiter_reset (output);
    Vrekh_OutputLimiter_processSamplesStereo (output, inL, inR, outL, outR, FRAMES);
    /* -0.2 dB is 10^(-0.2/20) = 0.97724, so 0.9773 leaves a sliver of room for rounding. */
    check (allFiniteAndBelow (outL, NULL, FRAMES, 0.9773) && allFiniteAndBelow (outR, NULL, FRAMES, 0.9773),
           "output limiter stereo holds -0.2 dB");
    /* No reset comes between these calls, so the handle goes on from the previous block while the
       input jumps back to its first frame. */
    Vrekh_OutputLimiter_processSamplesStereo_float (output, inLf, inRf, outLf, outRf, FRAMES);
    check (allFiniteAndBelow (NULL, outLf, FRAMES, 0.9773), "output limiter stereo float");
    Vrekh_OutputLimiter_processSamplesMono (output, inL, outL, FRAMES);
    check (allFiniteAndBelow (outL, NULL, FRAMES, 0.9773), "output limiter mono");
    Vrekh_OutputLimiter_processSamplesMono_float (output, inLf, outLf, FRAMES);
    check (allFiniteAndBelow (NULL, outLf, FRAMES, 0.9773), "output limiter mono float");

    /* In place, with an odd count. */
    memcpy (outL, inL, sizeof outL);
    memcpy (outR, inR, sizeof outR);
    /* The same arrays serve as input and output, hence the copies that keep inL and inR intact. */
    Vrekh_Limiter_processSamplesStereo (limiter, outL, outR, outL, outR, 333);
    check (allFiniteAndBelow (outL, NULL, 333, 2.0), "main limiter in place");

    Vrekh_Limiter_Destroy (limiter);
    Vrekh_OutputLimiter_Destroy (output);
    Vrekh_Limiter_Destroy (NULL);
    Vrekh_OutputLimiter_Destroy (NULL);

    if (failures == 0)
        printf ("all twenty exports called, all checks passed\n");
    /* Reduced to 0 or 1 because a raw count could be truncated by the platform, 256 becoming 0. */
    return failures == 0 ? 0 : 1;
}
