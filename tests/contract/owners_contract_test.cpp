// Owners, private folders and files, and folder listings. Wine keeps no owners or access
// lists (it answers the current user as every file's owner and derives the list from the
// Unix file), so what is stated here is what both sides answer alike: the calls succeed,
// the launcher's own files have an owner it trusts, and names are taken only once. Who
// else may enter a private folder is the simulated machine's alone to show.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/contract/contract_fixture.h"

namespace contract {
namespace {

using OwnersContract = PortContract;

TEST_F(OwnersContract, WhatTheProcessMakesHasAnOwnerItTrusts) {
  const os::ProcessUser user = port().CurrentUser();
  EXPECT_EQ(user.sid.rfind("S-1-5-", 0), 0u) << user.sid;
  ASSERT_TRUE(WriteText(InScratch("mine.txt"), "x"));
  for (const std::string& path : {InScratch("mine.txt"), scratch()}) {
    const os::FileOwner owner = port().OwnerOf(path);
    ASSERT_EQ(owner.kind, os::FileOwner::Kind::kKnown) << path;
    // An elevated administrator's files belong to Administrators; anyone else's to them.
    EXPECT_TRUE(owner.sid == user.sid || owner.sid == os::kAdministratorsSid ||
                owner.sid == os::kSystemSid)
        << owner.sid;
  }
  EXPECT_EQ(port().OwnerOf(InScratch("absent.txt")).kind, os::FileOwner::Kind::kUnreadable);
  EXPECT_EQ(port().LastError(), os::kErrorFileNotFound);
}

TEST_F(OwnersContract, PrivateFolderAndFileAreMadeOnlyOnce) {
  const std::string folder = InScratch("private");
  ASSERT_TRUE(port().CreatePrivateDirectory(folder));
  EXPECT_FALSE(port().CreatePrivateDirectory(folder));
  EXPECT_EQ(port().LastError(), os::kErrorAlreadyExists);

  const std::string file = folder + "\\secret.txt";
  os::Handle handle = port().CreatePrivateFile(file);
  ASSERT_NE(handle, 0u);
  EXPECT_TRUE(port().WriteFile(handle, "password"));
  port().CloseHandle(handle);
  EXPECT_EQ(port().CreatePrivateFile(file), 0u);
  EXPECT_EQ(port().LastError(), os::kErrorFileExists);
  EXPECT_EQ(ReadText(file), "password");
  EXPECT_EQ(port().OwnerOf(file).kind, os::FileOwner::Kind::kKnown);

  EXPECT_EQ(port().CreatePrivateFile(InScratch("absent\\secret.txt")), 0u);
  EXPECT_EQ(port().LastError(), os::kErrorPathNotFound);
}

TEST_F(OwnersContract, ListingMatchesTheLastPartOfThePattern) {
  ASSERT_TRUE(WriteText(InScratch("one.dll"), ""));
  ASSERT_TRUE(WriteText(InScratch("Two.DLL"), ""));
  ASSERT_TRUE(WriteText(InScratch("three.txt"), ""));
  ASSERT_TRUE(port().CreateDirectory(InScratch("four.dll")));
  std::vector<std::string> names;
  ASSERT_TRUE(port().ListFolder(InScratch("*.dll"), &names));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Two.DLL", "four.dll", "one.dll"}));
  ASSERT_TRUE(port().ListFolder(InScratch("*.exe"), &names));
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(port().ListFolder(InScratch("absent\\*"), &names));
  EXPECT_EQ(port().LastError(), os::kErrorPathNotFound);
}

}  // namespace
}  // namespace contract
