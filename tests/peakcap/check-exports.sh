#!/bin/sh
# The shared library must export exactly Peakcap's twenty C functions and nothing else, under a SONAME.
set -eu
library="$1"

exported=$(nm -D --defined-only "$library" | awk '$2 ~ /^[TtWwDdBbRrVviu]$/ { print $3 }' | sort)
expected=$(printf '%s\n' \
    Vrekh_Limiter_Create Vrekh_Limiter_Destroy Vrekh_Limiter_getLatency Vrekh_Limiter_processSamplesMono \
    Vrekh_Limiter_processSamplesMono_float Vrekh_Limiter_processSamplesStereo \
    Vrekh_Limiter_processSamplesStereo_float Vrekh_Limiter_reset Vrekh_Limiter_setParamValue \
    Vrekh_Limiter_setSampleRate Vrekh_OutputLimiter_Create Vrekh_OutputLimiter_Destroy \
    Vrekh_OutputLimiter_getLatency Vrekh_OutputLimiter_processSamplesMono \
    Vrekh_OutputLimiter_processSamplesMono_float Vrekh_OutputLimiter_processSamplesStereo \
    Vrekh_OutputLimiter_processSamplesStereo_float Vrekh_OutputLimiter_reset Vrekh_OutputLimiter_setParamValue \
    Vrekh_OutputLimiter_setSampleRate | sort)

if [ "$exported" != "$expected" ]; then
    echo "exported symbols differ from the twenty Peakcap functions:"
    printf '%s\n' "$exported" > /tmp/peakcap-exported.$$
    printf '%s\n' "$expected" | diff - /tmp/peakcap-exported.$$ || true
    rm -f /tmp/peakcap-exported.$$
    exit 1
fi

objdump -p "$library" | grep -q "SONAME *libpeakcap.so" || { echo "no SONAME"; exit 1; }
echo "twenty exports, SONAME present"
