/*
 * Checks which start of the program becomes the primary instance, with several InstanceHandover
 * objects in one process playing the separate starts. Objects with the same folder and key
 * compete, and a later claim makes the first one's callback run.
 */
#include "app/InstanceHandover.h"
#include "core/AppPaths.h"
#include "tests/core/FreshFolder.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{
using test::makeFreshFolder;
} // namespace

TEST (InstanceHandover, LaterStartsHandOverToTheFirst)
{
    const auto folder = makeFreshFolder ("runtime");
    std::atomic<int> shows { 0 };

    // Held by pointer so that reset() can end the first instance in mid-test.
    auto first = std::make_unique<InstanceHandover> (folder, "k1");
    ASSERT_EQ (first->claim ([&] { ++shows; }), InstanceHandover::Role::primary);

    for (int i = 1; i <= 2; ++i)
    {
        InstanceHandover later (folder, "k1");
        EXPECT_EQ (later.claim ([] {}), InstanceHandover::Role::handedOver);
        EXPECT_EQ (shows.load(), i);
    }

    // Another data folder is another instance.
    InstanceHandover other (folder, "k2");
    EXPECT_EQ (other.claim ([] {}), InstanceHandover::Role::primary);

    // Once the first has gone, the next start runs by itself.
    first.reset();
    EXPECT_FALSE (folder.getChildFile ("ambiro-k1.sock").exists());
    InstanceHandover next (folder, "k1");
    EXPECT_EQ (next.claim ([] {}), InstanceHandover::Role::primary);
}

TEST (InstanceHandover, StaleSocketOfACrashedInstanceIsReplaced)
{
    const auto folder = makeFreshFolder ("stale");
    // A plain file has no listener behind it, so the claim must take the name over instead of
    // handing over to it.
    folder.getChildFile ("ambiro-k.sock").replaceWithText ("left over");

    InstanceHandover first (folder, "k");
    ASSERT_EQ (first.claim ([] {}), InstanceHandover::Role::primary);

    InstanceHandover second (folder, "k");
    EXPECT_EQ (second.claim ([] {}), InstanceHandover::Role::handedOver);
}

} // namespace ambiro
