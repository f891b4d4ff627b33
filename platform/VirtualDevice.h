#pragma once

namespace ambiro::VirtualDevice
{

/** The text that marks every endpoint of the virtual 7.1 device. The program
    finds the device by it, and Routeset hides every endpoint that carries it.
*/
inline constexpr const char* marker = "431a3f36-b768-47bd-b483-e372d8d8b923";

/** The property under which our own virtual device carries the marker. */
inline constexpr const char* markerProperty = "ambiro.endpoint.marker";

/** What the system shows as the virtual device's name: the name the
    program's notices tell players to pick, in both languages.
*/
inline constexpr const char* description = "Speakers (Ambiro for Parvane)";

/** The sink name asked for when the device is created; the server may pick
    another when it is taken, so the device is always found by its marker.
*/
inline constexpr const char* sinkName = "ambiro_virtual_71";

inline constexpr int numChannels = 8;

/** Left, right, centre, LFE, the rear pair, then the side pair: the engine's
    eight-channel order.
*/
inline constexpr const char* channelMap
    = "front-left,front-right,front-center,lfe,rear-left,rear-right,side-left,side-right";

} // namespace ambiro::VirtualDevice
