// Links, other names and files held open: what the launcher's checks on a handle rely on.
// A path through a folder link reaches the folder it leads to, and a delete by name
// through it deletes there; OpenItself takes the link itself and tells it for one; a file
// with two names says so; a held file cannot be written, renamed or deleted by anyone
// else, and DeleteHeld removes only what the handle holds.
#include <string>

#include "tests/contract/contract_fixture.h"

namespace contract {
namespace {

using LinksContract = PortContract;

// Windows' junction, and Wine's stand-in for it (Wine 8.0 makes neither a junction nor a
// symbolic link: a Unix symbolic link in the prefix's drive is the nearest). By name both
// lead to the target and both are told by their attributes; only the junction is told by
// its own handle, because Wine opens what the Unix link leads to even when asked for the
// link itself. So a check on the handle alone lets Wine's stand-in through: the launcher
// asks by name as well (fw::HeldFile).
TEST_F(LinksContract, FolderLinkIsFollowedByNameAndToldByItsAttributes) {
  const std::string target = InScratch("target"), link = InScratch("link");
  ASSERT_TRUE(port().CreateDirectory(target));
  ASSERT_TRUE(WriteText(target + "\\inside.txt", "target's"));
  ASSERT_TRUE(WriteText(target + "\\other.txt", "target's"));
  const Side::FolderLink made = side().MakeFolderLink(link, target);
  ASSERT_NE(made, Side::FolderLink::kNone);

  // By name, the link leads to the target: reads, owners and deletes reach it.
  EXPECT_EQ(ReadText(link + "\\inside.txt"), "target's");
  EXPECT_EQ(port().OwnerOf(link).kind, os::FileOwner::Kind::kKnown);
  EXPECT_TRUE(port().DeleteFile(link + "\\other.txt"));
  EXPECT_FALSE(ReadText(target + "\\other.txt").has_value());
  // Its attributes tell it for a link.
  EXPECT_EQ(port().FileAttributes(link),
            os::kFileAttributeDirectory | os::kFileAttributeReparsePoint);

  os::Handle held = port().OpenItself(link, true);
  ASSERT_NE(held, 0u);
  os::HeldFacts facts;
  ASSERT_TRUE(port().FactsOf(held, &facts));
  EXPECT_NE(facts.attributes & os::kFileAttributeDirectory, 0u);
  if (made == Side::FolderLink::kJunction) {
    // The handle holds the junction: it says so, and deleting by it removes the junction.
    EXPECT_NE(facts.attributes & os::kFileAttributeReparsePoint, 0u);
    EXPECT_TRUE(port().DeleteHeld(held));
    port().CloseHandle(held);
    EXPECT_EQ(port().FileAttributes(link), os::kInvalidFileAttributes);
  } else {
    // Wine's handle holds the target folder: no link is told, and a delete by it would
    // remove the target (refused here only because it is not empty).
    EXPECT_EQ(facts.attributes & os::kFileAttributeReparsePoint, 0u);
    EXPECT_FALSE(port().DeleteHeld(held));
    EXPECT_EQ(port().LastError(), os::kErrorDirNotEmpty);
    port().CloseHandle(held);
    // Nor can Wine remove the stand-in by name: RemoveDirectory looks into the target.
    EXPECT_FALSE(port().RemoveDirectory(link));
    EXPECT_EQ(port().LastError(), os::kErrorDirNotEmpty);
  }
  EXPECT_EQ(ReadText(target + "\\inside.txt"), "target's");
}

TEST_F(LinksContract, HeldFileTellsItsNamesAndStopsOthersChangingIt) {
  const std::string file = InScratch("held.txt"), other = InScratch("other name.txt");
  ASSERT_TRUE(WriteText(file, "held"));
  os::Handle held = port().OpenItself(file, false);
  ASSERT_NE(held, 0u);
  os::HeldFacts facts;
  ASSERT_TRUE(port().FactsOf(held, &facts));
  EXPECT_EQ(facts.links, 1u);
  EXPECT_EQ(facts.attributes & (os::kFileAttributeReparsePoint | os::kFileAttributeDirectory), 0u);
  EXPECT_EQ(facts.owner.kind, os::FileOwner::Kind::kKnown);
  // Others may read it (an installer its package), not write or delete it.
  EXPECT_EQ(ReadText(file), "held");
  EXPECT_EQ(port().OpenFile(file, os::kGenericWrite, os::kFileShareRead | os::kFileShareWrite,
                            os::kOpenExisting),
            0u);
  EXPECT_FALSE(port().DeleteFile(file));
  port().CloseHandle(held);

  // Held to be deleted, it can be read only by those who share deleting.
  held = port().OpenItself(file, true);
  ASSERT_NE(held, 0u);
  EXPECT_FALSE(ReadText(file).has_value());
  EXPECT_TRUE(port().DeleteHeld(held));
  port().CloseHandle(held);
  EXPECT_EQ(port().FileAttributes(file), os::kInvalidFileAttributes);

  ASSERT_TRUE(WriteText(file, "two names"));
  ASSERT_TRUE(side().MakeHardLink(file, other));
  held = port().OpenItself(other, false);
  ASSERT_NE(held, 0u);
  ASSERT_TRUE(port().FactsOf(held, &facts));
  EXPECT_EQ(facts.links, 2u);
  port().CloseHandle(held);

  EXPECT_EQ(port().OpenItself(InScratch("absent.txt"), false), 0u);
  EXPECT_EQ(port().LastError(), os::kErrorFileNotFound);
}

// A private folder lets no one else add, delete or rename files in it.
TEST_F(LinksContract, PrivateFolderLetsNoOtherUserChangeIt) {
  const std::string folder = InScratch("private");
  ASSERT_TRUE(port().CreatePrivateDirectory(folder));
  os::Handle held = port().OpenItself(folder, false);
  ASSERT_NE(held, 0u);
  bool mayChange = true;
  EXPECT_TRUE(port().OthersMayChange(held, &mayChange));
  EXPECT_FALSE(mayChange);
  port().CloseHandle(held);
}

TEST_F(LinksContract, RandomBytesDifferFromCallToCall) {
  std::string first, second;
  ASSERT_TRUE(port().RandomBytes(8, &first));
  ASSERT_TRUE(port().RandomBytes(8, &second));
  EXPECT_EQ(first.size(), 8u);
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace contract
