/* Peakcap: a look-ahead main limiter and a true-peak output limiter behind a plain C interface.

   Calling order: Create, setSampleRate, then reset and setParamValue in any order, then any number of process calls;
   setSampleRate, reset and setParamValue may be repeated between blocks; finally Destroy. Any other order is safe
   too. A new sample rate clears the signal history, as reset does. A handle must be used by one thread at a time;
   distinct handles are independent. A NULL handle makes any call do nothing. Processing may run in place (output
   pointers equal to input pointers) and never allocates. Until a usable sample rate has been set, processing outputs
   silence. The output limiter's output never exceeds its ceiling in sample peak, also while it fades in or out.
   Switched on, it limits the true peak from its first sample: switched before any sample since a reset, it takes
   the switch at once; switched on while running, it fades its input from the copy clipped at the ceiling (which is
   what it plays while off) to the signal itself over 0.15 s. Switching off fades its output to that clipped copy. */

#ifndef PEAKCAP_H_INCLUDED
#define PEAKCAP_H_INCLUDED

#include <stdint.h>

#if defined(_WIN32)
    #if defined(PEAKCAP_BUILDING)
        #define PEAKCAP_API __declspec(dllexport)
    #else
        #define PEAKCAP_API __declspec(dllimport)
    #endif
#else
    #define PEAKCAP_API __attribute__ ((visibility ("default")))
#endif

#ifdef __cplusplus
extern "C"
{
#endif

    /** Opaque handles; the two kinds must not be mixed. */
    typedef struct PeakcapLimiter PeakcapLimiter;
    typedef struct PeakcapOutputLimiter PeakcapOutputLimiter;

    /* Main limiter parameter indices for Vrekh_Limiter_setParamValue. */
    enum
    {
        PEAKCAP_GAIN_ALGORITHM = 0,        /* 2: three-band algorithm; any other value: wideband */
        PEAKCAP_THRESHOLD = 1,             /* dB */
        PEAKCAP_KNEE = 2,                  /* dB, negative values act as 0 */
        PEAKCAP_ATTACK = 3,                /* look-ahead scale, values below 1 act as 1 */
        PEAKCAP_RELEASE = 4,               /* ms */
        PEAKCAP_MID_BAND_WEIGHT = 5,       /* dB */
        PEAKCAP_LOOK_AHEAD_OPTION = 6,     /* non-zero: on */
        PEAKCAP_MID_SIDE = 7,              /* non-zero: on */
        PEAKCAP_SIDE_THRESHOLD_OFFSET = 8, /* dB */
        PEAKCAP_DRY_MIX = 9,               /* fraction 0..1 */
        PEAKCAP_OVERSAMPLING = 10          /* 1, 2 or 4; anything else acts as 1 */
    };

    /* Output limiter parameter indices for Vrekh_OutputLimiter_setParamValue. */
    enum
    {
        PEAKCAP_OUTPUT_INPUT_GAIN = 0, /* dB */
        PEAKCAP_OUTPUT_ENABLE = 1,     /* non-zero: on */
        PEAKCAP_OUTPUT_CEILING = 2     /* dB */
    };

    /** Returns a new main limiter, or NULL when memory is short. */
    PEAKCAP_API PeakcapLimiter* Vrekh_Limiter_Create (void);
    /** Frees a main limiter; NULL is ignored. */
    PEAKCAP_API void Vrekh_Limiter_Destroy (PeakcapLimiter* limiter);
    /** Sets the base rate in Hz (re-applying every parameter); a rate that is not usable is ignored. */
    PEAKCAP_API void Vrekh_Limiter_setSampleRate (PeakcapLimiter* limiter, double sampleRate);
    /** Sets one parameter; an unknown index or a non-finite level changes nothing. */
    PEAKCAP_API void Vrekh_Limiter_setParamValue (PeakcapLimiter* limiter, int32_t index, double value);
    /** Clears all signal history; rate and parameters stay. */
    PEAKCAP_API void Vrekh_Limiter_reset (PeakcapLimiter* limiter);
    /** Delay of the output against the input, in samples at the base rate. */
    PEAKCAP_API int32_t Vrekh_Limiter_getLatency (PeakcapLimiter* limiter);
    PEAKCAP_API void Vrekh_Limiter_processSamplesMono (PeakcapLimiter* limiter, const double* in, double* out,
                                                       int32_t numSamples);
    PEAKCAP_API void Vrekh_Limiter_processSamplesMono_float (PeakcapLimiter* limiter, const float* in, float* out,
                                                             int32_t numSamples);
    PEAKCAP_API void Vrekh_Limiter_processSamplesStereo (PeakcapLimiter* limiter, const double* inL, const double* inR,
                                                         double* outL, double* outR, int32_t numSamples);
    PEAKCAP_API void Vrekh_Limiter_processSamplesStereo_float (PeakcapLimiter* limiter, const float* inL,
                                                               const float* inR, float* outL, float* outR,
                                                               int32_t numSamples);

    /** Returns a new output limiter, or NULL when memory is short. */
    PEAKCAP_API PeakcapOutputLimiter* Vrekh_OutputLimiter_Create (void);
    /** Frees an output limiter; NULL is ignored. */
    PEAKCAP_API void Vrekh_OutputLimiter_Destroy (PeakcapOutputLimiter* limiter);
    PEAKCAP_API void Vrekh_OutputLimiter_setSampleRate (PeakcapOutputLimiter* limiter, double sampleRate);
    PEAKCAP_API void Vrekh_OutputLimiter_setParamValue (PeakcapOutputLimiter* limiter, int32_t index, double value);
    PEAKCAP_API void Vrekh_OutputLimiter_reset (PeakcapOutputLimiter* limiter);
    PEAKCAP_API int32_t Vrekh_OutputLimiter_getLatency (PeakcapOutputLimiter* limiter);
    PEAKCAP_API void Vrekh_OutputLimiter_processSamplesMono (PeakcapOutputLimiter* limiter, const double* in,
                                                             double* out, int32_t numSamples);
    PEAKCAP_API void Vrekh_OutputLimiter_processSamplesMono_float (PeakcapOutputLimiter* limiter, const float* in,
                                                                   float* out, int32_t numSamples);
    PEAKCAP_API void Vrekh_OutputLimiter_processSamplesStereo (PeakcapOutputLimiter* limiter, const double* inL,
                                                               const double* inR, double* outL, double* outR,
                                                               int32_t numSamples);
    PEAKCAP_API void Vrekh_OutputLimiter_processSamplesStereo_float (PeakcapOutputLimiter* limiter, const float* inL,
                                                                     const float* inR, float* outL, float* outR,
                                                                     int32_t numSamples);

#ifdef __cplusplus
}
#endif

#endif
