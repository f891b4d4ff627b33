// The address an in-app message's link opens: only https (or plain http to
// this machine where the web client allows it), the user's id and the
// discount code added as query parameters.
#include "core/StateKeys.h"
#include "ui/home/HomeViewCon.h"

#include <gtest/gtest.h>

namespace ambiro
{

// Checks the address built from a message's link, the user's id and the discount code, one table
// row at a time. A refused link gives an empty string, so the caller has nothing to open.
TEST (InAppLinks, TheLinkGetsTheUserAndTheDiscount)
{
    struct Case
    {
        const char* link;
        const char* user;
        const char* discount;
        // Lets plain http through for this machine's own addresses; another host over http stays
        // refused.
        bool loopbackAllowed;
        const char* expected;
    };

    // A link that already has a query is extended with "&", and one ending in "?" gets no second
    // mark. Parameters go in front of a fragment: "p#top" becomes "p?email=u1&discount=X%26Y#top".
    // The code's "&" is escaped there so that it cannot start a parameter of its own. Empty values
    // add nothing, and a link with a space in it is refused.
    const Case cases[] = {
        { "https://store.example.com/pages/offer?ref=app", "player@example.com", "SAVE10", false,
          "https://store.example.com/pages/offer?ref=app&email=player%40example.com&discount=SAVE10" },
        { "https://store.example.com/pages/offer", "player@example.com", "", false,
          "https://store.example.com/pages/offer?email=player%40example.com" },
        { "https://store.example.com/pages/offer", "", "SAVE10", false,
          "https://store.example.com/pages/offer?discount=SAVE10" },
        { "https://store.example.com/pages/offer", "", "", false, "https://store.example.com/pages/offer" },
        { "https://store.example.com/pages/offer?", "a b", "", false,
          "https://store.example.com/pages/offer?email=a%20b" },
        { "https://store.example.com/p#top", "u1", "X&Y", false, "https://store.example.com/p?email=u1&discount=X%26Y#top" },
        { "https://other.example.org/x?a=1", "u1", "", false, "https://other.example.org/x?a=1&email=u1" },
        { "HTTPS://store.example.com/", "", "", false, "HTTPS://store.example.com/" },
        { "http://127.0.0.1:8080/store", "u1", "", true, "http://127.0.0.1:8080/store?email=u1" },
        { "http://localhost:8080/store", "", "", true, "http://localhost:8080/store" },
        { "http://127.0.0.1:8080/store", "u1", "", false, "" },
        { "http://store.example.com/offer", "u1", "", true, "" },
        { "file:///etc/passwd", "", "", true, "" },
        { "javascript:alert(1)", "", "", true, "" },
        { "https://store.example.com/a b", "", "", false, "" },
        { "", "u1", "", false, "" },
    };

    for (const auto& c : cases)
    {
        InAppMessage message;
        message.ctaLink = c.link;
        // An empty code stands for a message without a discount.
        message.discountCode = c.discount;
        EXPECT_EQ (HomeViewCon::buildInAppMessageLink (message, c.user, c.loopbackAllowed), juce::String (c.expected))
            << c.link << " user " << c.user << " discount " << c.discount;
    }
}

} // namespace ambiro
