#pragma once

// The engine's upkeep periods and its log tag, shared by the files that
// implement AudioComponent.

namespace ambiro
{
// The watchdog also keeps the road up after a server restart or a lost
// device: it looks four times a second, so that sound is back within seconds.
constexpr int watchdogPeriodMs = 250;
constexpr int outputRetryDelayMs = 500;
constexpr int outputRetryPeriodMs = 1000;
constexpr int reportPeriodMs = 20;
// While the main window is hidden no meter is on screen: the levels and the
// no-audio state are taken more rarely, and at once when it shows again.
constexpr int hiddenReportPeriodMs = 250;
constexpr int runCountsLogPeriodMs = 30'000;
constexpr int maxCaptureRetryDelayMs = 30'000;
constexpr const char* logTag = "AudioEngine";

// The internal ribbon's notice while no HRTF set can render, and how many
// watchdog looks (2 s) the fallback lasts before it is shown.
constexpr int renderingFallbackNotice = 4;
constexpr int fallbackNoticeTicks = 2000 / watchdogPeriodMs;
} // namespace ambiro
