// Files and folders: attributes, copies, deletes, opening dispositions and full paths.
#include <string>

#include "tests/contract/contract_fixture.h"

namespace contract {
namespace {

using FilesContract = PortContract;

TEST_F(FilesContract, AttributesOfFilesFoldersAndNothing) {
  ASSERT_TRUE(WriteText(InScratch("a.txt"), "a"));
  // A file lacks the directory bit and a folder has it.
  EXPECT_EQ(port().FileAttributes(InScratch("a.txt")) & os::kFileAttributeDirectory, 0u);
  EXPECT_NE(port().FileAttributes(scratch()) & os::kFileAttributeDirectory, 0u);

  // A missing last component reports file-not-found, while a missing folder earlier in the path
  // reports path-not-found.
  EXPECT_EQ(port().FileAttributes(InScratch("absent.txt")), os::kInvalidFileAttributes);
  EXPECT_EQ(port().LastError(), os::kErrorFileNotFound);
  EXPECT_EQ(port().FileAttributes(InScratch("absent\\a.txt")), os::kInvalidFileAttributes);
  EXPECT_EQ(port().LastError(), os::kErrorPathNotFound);
}

TEST_F(FilesContract, ReadOnlyFileCannotBeDeletedUntilCleared) {
  std::string file = InScratch("locked.txt");
  ASSERT_TRUE(WriteText(file, "x"));
  ASSERT_TRUE(port().SetFileAttributes(file, os::kFileAttributeReadOnly));
  EXPECT_NE(port().FileAttributes(file) & os::kFileAttributeReadOnly, 0u);
  // A read-only file refuses deletion with access denied until the attribute is cleared.
  EXPECT_FALSE(port().DeleteFile(file));
  EXPECT_EQ(port().LastError(), os::kErrorAccessDenied);

  ASSERT_TRUE(port().SetFileAttributes(file, os::kFileAttributeNormal));
  EXPECT_TRUE(port().DeleteFile(file));
  EXPECT_EQ(port().FileAttributes(file), os::kInvalidFileAttributes);
  // Deleting a file that is already gone fails with file-not-found.
  EXPECT_FALSE(port().DeleteFile(file));
  EXPECT_EQ(port().LastError(), os::kErrorFileNotFound);
}

TEST_F(FilesContract, CopyHonoursFailIfExists) {
  std::string from = InScratch("from.txt"), to = InScratch("to.txt");
  ASSERT_TRUE(WriteText(from, "new"));
  ASSERT_TRUE(WriteText(to, "old"));
  // The third argument is fail-if-exists; when it is true the existing target keeps its old
  // content.
  EXPECT_FALSE(port().CopyFile(from, to, true));
  EXPECT_EQ(port().LastError(), os::kErrorFileExists);
  EXPECT_EQ(ReadText(to), "old");

  EXPECT_TRUE(port().CopyFile(from, to, false));
  EXPECT_EQ(ReadText(to), "new");

  EXPECT_FALSE(port().CopyFile(InScratch("absent.txt"), to, false));
  EXPECT_EQ(port().LastError(), os::kErrorFileNotFound);
}

TEST_F(FilesContract, CreateDirectoryTwiceFails) {
  std::string folder = InScratch("sub");
  EXPECT_TRUE(port().CreateDirectory(folder));
  EXPECT_FALSE(port().CreateDirectory(folder));
  EXPECT_EQ(port().LastError(), os::kErrorAlreadyExists);
  // CreateDirectory makes no intermediate folders, so a missing parent gives path-not-found.
  EXPECT_FALSE(port().CreateDirectory(InScratch("absent\\sub")));
  EXPECT_EQ(port().LastError(), os::kErrorPathNotFound);
}

TEST_F(FilesContract, RemoveDirectoryTakesOnlyAnEmptyFolder) {
  std::string folder = InScratch("gone");
  ASSERT_TRUE(port().CreateDirectory(folder));
  ASSERT_TRUE(WriteText(folder + "\\a.txt", "x"));
  EXPECT_FALSE(port().RemoveDirectory(folder));
  EXPECT_EQ(port().LastError(), os::kErrorDirNotEmpty);
  // A file path given to RemoveDirectory fails with kErrorDirectory, not with not-empty.
  EXPECT_FALSE(port().RemoveDirectory(folder + "\\a.txt"));
  EXPECT_EQ(port().LastError(), os::kErrorDirectory);
  ASSERT_TRUE(port().DeleteFile(folder + "\\a.txt"));
  EXPECT_TRUE(port().RemoveDirectory(folder));
  EXPECT_EQ(port().FileAttributes(folder), os::kInvalidFileAttributes);
}

// A log in a folder that others can write: a file with another name is refused, as it may
// be someone else's file; a plain one is appended to, and a missing one made.
TEST_F(FilesContract, OpenToAppendRefusesAFileWithAnotherName) {
  std::string plain = InScratch("plain.log");
  ASSERT_TRUE(WriteText(plain, "abc"));
  os::Handle handle = port().OpenFileToAppend(plain, os::kFileShareRead);
  ASSERT_NE(handle, 0u);
  EXPECT_TRUE(port().WriteFile(handle, "def"));
  port().CloseHandle(handle);
  EXPECT_EQ(ReadText(plain), "abcdef");

  handle = port().OpenFileToAppend(InScratch("new.log"), os::kFileShareRead);
  ASSERT_NE(handle, 0u);
  port().CloseHandle(handle);
  EXPECT_EQ(ReadText(InScratch("new.log")), "");

  std::string target = InScratch("elsewhere.txt");
  ASSERT_TRUE(WriteText(target, "keep"));
  // The hard link gives the same file a second name, which is how a file with another name is
  // planted as the log.
  ASSERT_TRUE(side().MakeHardLink(target, InScratch("planted.log")));
  // The open returns handle 0 with cant-access-file, and the linked target keeps "keep" untouched.
  EXPECT_EQ(port().OpenFileToAppend(InScratch("planted.log"), os::kFileShareRead), 0u);
  EXPECT_EQ(port().LastError(), os::kErrorCantAccessFile);
  EXPECT_EQ(ReadText(target), "keep");
}

TEST_F(FilesContract, OpenAlwaysKeepsTheContentForAppending) {
  std::string file = InScratch("log.txt");
  ASSERT_TRUE(WriteText(file, "abc"));
  // kOpenAlways succeeds on an existing file, yet it still sets already-exists as the last error,
  // so callers can tell the file was there.
  os::Handle handle = port().OpenFile(file, os::kGenericWrite, os::kFileShareRead, os::kOpenAlways);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(port().LastError(), os::kErrorAlreadyExists);  // it existed
  EXPECT_EQ(port().FileSize(handle), 3);
  // Origin 2 is the end: the seek returns position 3, so the following write appends after "abc".
  EXPECT_EQ(port().SeekFile(handle, 0, 2), 3);
  EXPECT_TRUE(port().WriteFile(handle, "def"));
  port().CloseHandle(handle);
  EXPECT_EQ(ReadText(file), "abcdef");
}

// A log started afresh through the handle that was checked: emptied, written from its start;
// a handle opened only to read cannot empty it.
TEST_F(FilesContract, TruncateEmptiesAFileOpenedForWriting) {
  std::string file = InScratch("log.txt");
  WriteText(file, "an earlier run's lines");
  os::Handle reader = port().OpenFile(file, os::kGenericRead,
                                      os::kFileShareRead | os::kFileShareWrite, os::kOpenExisting);
  ASSERT_NE(reader, 0u);
  // A handle opened only for reading cannot empty the file.
  EXPECT_FALSE(port().TruncateFile(reader));
  port().CloseHandle(reader);
  // The share mode here is write only, unlike the reader's read and write.
  os::Handle handle = port().OpenFileToAppend(file, os::kFileShareWrite);
  ASSERT_NE(handle, 0u);
  EXPECT_TRUE(port().TruncateFile(handle));
  EXPECT_EQ(port().FileSize(handle), 0);
  EXPECT_TRUE(port().WriteFile(handle, "this run"));
  port().CloseHandle(handle);
  EXPECT_EQ(ReadText(file), "this run");
}

TEST_F(FilesContract, DispositionsOnMissingAndExistingFiles) {
  std::string file = InScratch("f.txt");
  // Share mode 0 is exclusive; kOpenExisting on a missing file fails with file-not-found.
  EXPECT_EQ(port().OpenFile(file, os::kGenericRead, 0, os::kOpenExisting), 0u);
  EXPECT_EQ(port().LastError(), os::kErrorFileNotFound);

  os::Handle made = port().OpenFile(file, os::kGenericWrite, 0, os::kCreateNew);
  ASSERT_NE(made, 0u);
  port().CloseHandle(made);
  // kCreateNew refuses an existing file with file-exists.
  EXPECT_EQ(port().OpenFile(file, os::kGenericWrite, 0, os::kCreateNew), 0u);
  EXPECT_EQ(port().LastError(), os::kErrorFileExists);
}

TEST_F(FilesContract, ReadsAndSeeks) {
  std::string file = InScratch("data.bin");
  ASSERT_TRUE(WriteText(file, "0123456789"));
  os::Handle handle =
      port().OpenFile(file, os::kGenericRead, os::kFileShareRead, os::kOpenExisting);
  ASSERT_NE(handle, 0u);
  std::string data;
  EXPECT_TRUE(port().ReadFile(handle, 4, &data));
  EXPECT_EQ(data, "0123");
  // Origin 1 is the current position: after reading four bytes it is 4, and 4 + 2 = 6, so the next
  // read starts at "6".
  EXPECT_EQ(port().SeekFile(handle, 2, 1), 6);
  EXPECT_TRUE(port().ReadFile(handle, 100, &data));
  EXPECT_EQ(data, "6789");
  EXPECT_TRUE(port().ReadFile(handle, 100, &data));  // at the end: success, no bytes
  EXPECT_EQ(data, "");
  port().CloseHandle(handle);
}

TEST_F(FilesContract, FullPathNames) {
  ASSERT_TRUE(port().SetCurrentDirectory(scratch()));
  struct Case {
    std::string path, expected;
  };
  // Relative forms resolve against scratch(), the current folder set above; dots and blanks at a
  // component's end follow the listed rules.
  const Case cases[] = {
      {"C:\\a\\b\\..\\c", "C:\\a\\c"},
      {"C:\\a\\.\\b", "C:\\a\\b"},
      {"C:\\a\\..\\..\\x", "C:\\x"},  // no climbing above the root
      {"C:/a/b", "C:\\a\\b"},
      {"C:\\a\\b\\", "C:\\a\\b\\"},
      {"C:\\a\\b.", "C:\\a\\b"},  // trailing dots go
      {"C:\\a\\b...", "C:\\a\\b"},
      {"C:\\a\\b. ", "C:\\a\\b"},  // and blanks
      {"C:\\a.\\b", "C:\\a\\b"},   // an inner component loses one dot
      {"C:\\a..\\b", "C:\\a.\\b"},
      {"C:\\a\\b.\\", "C:\\a\\b\\"},
      {"C:\\a\\\\b", "C:\\a\\b"},      // runs of backslashes collapse
      {"C:rel", scratch() + "\\rel"},  // the drive's current folder
      {"\\x\\y", "C:\\x\\y"},          // the current drive's root
      {"rel\\f.txt", scratch() + "\\rel\\f.txt"},
      {"rel\\..\\f.txt", scratch() + "\\f.txt"},
      {".", scratch()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string full;
    // 260 characters leaves room for every expected path in these cases.
    EXPECT_TRUE(port().FullPathName(c.path, 260, &full));
    EXPECT_EQ(full, c.expected);
  }
}

TEST_F(FilesContract, FullPathNameThatDoesNotFitFails) {
  std::string full;
  EXPECT_TRUE(port().FullPathName("C:\\abc", 7, &full));  // six characters and the zero
  // "C:\abc" needs six characters plus its terminating zero, so a length of 6 is one short and the
  // call fails.
  EXPECT_FALSE(port().FullPathName("C:\\abc", 6, &full));
}

}  // namespace
}  // namespace contract
