#pragma once

namespace ambiro
{

/** A look that follows the skin's theme. applyQuenorTheme walks every look
    the singletons have made and calls followTheme on each that is one, so a
    new themed look needs no list of its own. Message thread only.
*/
class ThemeFollower
{
public:
    virtual ~ThemeFollower() = default;

    /** Takes on the colours (and pictures) of UITheme 0 (light) or 1 (dark);
        what another value does, each look says (most change nothing).
    */
    virtual void followTheme (int theme) = 0;
};

} // namespace ambiro
