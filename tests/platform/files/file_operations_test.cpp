// Sizes, copies, renames that never replace, deletes and folders.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/files.h"
#include "platform/files/temp_folder.h"

namespace tolvana {
namespace {

using FileOperationsTest = testing::TempFolderTest;

TEST_F(FileOperationsTest, SizeTellsMissingFolderAndFile) {
  MakeFolder("Temp");
  Put("empty.txt", "");
  Put("Five.bin", "12345");
  struct Case {
    std::string name;
    std::int64_t size;
    bool exists, isDirectory;
  };
  const Case cases[] = {
      {"missing.txt", -1, false, false}, {"Temp", -2, true, true},     {"temp/", -2, true, true},
      {"empty.txt", 0, true, false},     {"Five.bin", 5, true, false}, {"FIVE.BIN", 5, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileSize(dir + c.name), c.size) << c.name;
    EXPECT_EQ(FileExists(dir + c.name), c.exists) << c.name;
    EXPECT_EQ(IsDirectory(dir + c.name), c.isDirectory) << c.name;
  }
  EXPECT_EQ(FileSize(""), -1);
}

TEST_F(FileOperationsTest, CopyCreatesOrReplacesTheDestination) {
  Put("x264profile.xml", "new profile");
  ASSERT_TRUE(CopyFile(dir + "x264profile.xml", dir + "copy.xml"));
  EXPECT_EQ(Content("copy.xml"), "new profile");

  Put("Working.xml", "old and longer content");
  ASSERT_TRUE(CopyFile(dir + "X264PROFILE.XML", dir + "working.xml"));
  EXPECT_EQ(Content("Working.xml"), "new profile");  // the existing file, in its spelling
  EXPECT_FALSE(Exists("working.xml"));
}

TEST_F(FileOperationsTest, CopyFailuresLeaveFilesAlone) {
  Put("source.txt", "source");
  MakeFolder("folder");
  EXPECT_FALSE(CopyFile(dir + "missing.txt", dir + "target.txt"));
  EXPECT_FALSE(Exists("target.txt"));
  EXPECT_FALSE(CopyFile(dir + "source.txt", dir + "folder"));
  EXPECT_FALSE(CopyFile(dir + "source.txt", dir + "no/such/folder/x.txt"));
  EXPECT_FALSE(CopyFile(dir + "folder", dir + "target.txt"));
  // Onto itself, in any spelling: refused, and the content survives.
  EXPECT_FALSE(CopyFile(dir + "source.txt", dir + "SOURCE.TXT"));
  EXPECT_EQ(Content("source.txt"), "source");
}

TEST_F(FileOperationsTest, RenameMovesFilesAndFolders) {
  Put("movie.mkv", "movie");
  MakeFolder("Out");
  ASSERT_TRUE(RenameFile(dir + "MOVIE.MKV", dir + "out/Final.mkv"));
  EXPECT_EQ(Content("Out/Final.mkv"), "movie");
  EXPECT_FALSE(Exists("movie.mkv"));

  MakeFolder("temp/sub");
  Put("temp/sub/a.txt", "a");
  ASSERT_TRUE(RenameFile(dir + "temp", dir + "movie_temp"));
  EXPECT_EQ(Content("movie_temp/sub/a.txt"), "a");
}

TEST_F(FileOperationsTest, RenameNeverReplaces) {
  Put("new.mkv", "new");
  Put("Final.mkv", "finished");
  MakeFolder("Folder");
  EXPECT_FALSE(RenameFile(dir + "new.mkv", dir + "Final.mkv"));
  EXPECT_FALSE(RenameFile(dir + "new.mkv", dir + "final.MKV"));  // taken in another spelling
  EXPECT_FALSE(RenameFile(dir + "new.mkv", dir + "folder"));
  EXPECT_EQ(Content("Final.mkv"), "finished");
  EXPECT_EQ(Content("new.mkv"), "new");
  EXPECT_FALSE(RenameFile(dir + "missing.mkv", dir + "other.mkv"));
  EXPECT_FALSE(Exists("other.mkv"));
}

TEST_F(FileOperationsTest, RenameMayChangeOnlyTheCase) {
  Put("movie.avs", "script");
  ASSERT_TRUE(RenameFile(dir + "movie.avs", dir + "Movie.AVS"));
  EXPECT_EQ(Content("Movie.AVS"), "script");
  EXPECT_FALSE(Exists("movie.avs"));
  EXPECT_TRUE(RenameFile(dir + "Movie.AVS", dir + "Movie.AVS"));  // nothing to do
  EXPECT_EQ(Content("Movie.AVS"), "script");
}

TEST_F(FileOperationsTest, RenameAcrossFileSystemsCopiesThenDeletes) {
  struct stat here, shm;
  if (::stat(dir.c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
    GTEST_SKIP() << "no second file system to move to";
  const std::string other = testing::MakeTempFolder("/dev/shm");
  if (other.empty()) GTEST_SKIP() << "cannot write to the second file system";
  struct RemoveOther {
    std::string path;
    ~RemoveOther() { DeleteDirectory(path); }
  } removeOther{other};
  Put("movie.mkv", "movie data");
  ::chmod((dir + "movie.mkv").c_str(), 0640);
  EXPECT_TRUE(RenameFile(dir + "movie.mkv", other + "movie.mkv"));
  EXPECT_FALSE(Exists("movie.mkv"));
  EXPECT_EQ(FileSize(other + "movie.mkv"), 10);
  struct stat moved;
  ASSERT_EQ(::stat((other + "movie.mkv").c_str(), &moved), 0);
  EXPECT_EQ(moved.st_mode & 0777, 0640u);

  Put("second.mkv", "second");  // the name is taken there now
  EXPECT_FALSE(RenameFile(dir + "second.mkv", other + "movie.mkv"));
  EXPECT_EQ(Content("second.mkv"), "second");
  EXPECT_EQ(FileSize(other + "movie.mkv"), 10);
  EXPECT_EQ(ListDirectory(other).size(), 1u);  // no temporary copy left behind
}

TEST_F(FileOperationsTest, DeleteFileTakesFilesOnly) {
  Put("audio1.ac3", "a");
  MakeFolder("rip");
  EXPECT_TRUE(DeleteFile(dir + "AUDIO1.AC3"));
  EXPECT_FALSE(Exists("audio1.ac3"));
  EXPECT_FALSE(DeleteFile(dir + "audio1.ac3"));
  EXPECT_FALSE(DeleteFile(dir + "rip"));
  EXPECT_TRUE(Exists("rip"));
  EXPECT_FALSE(DeleteFile(""));
}

TEST_F(FileOperationsTest, CreateDirectoryMakesOneLevel) {
  EXPECT_TRUE(CreateDirectory(dir + "temp"));
  EXPECT_TRUE(IsDirectory(dir + "temp"));
  EXPECT_TRUE(CreateDirectory(dir + "TEMP/"));  // exists already, in another spelling
  EXPECT_FALSE(Exists("TEMP"));
  EXPECT_FALSE(CreateDirectory(dir + "a/b"));  // parent missing
  Put("file", "x");
  EXPECT_FALSE(CreateDirectory(dir + "file"));
  EXPECT_FALSE(CreateDirectory(""));
}

TEST_F(FileOperationsTest, DeleteDirectoryRemovesTheTreeButNeverFollowsLinks) {
  MakeFolder("temp/VIDEO_TS");
  Put("temp/movie.avs", "x");
  Put("temp/VIDEO_TS/VTS_01_1.VOB", "x");
  MakeFolder("keep");
  Put("keep/precious.mkv", "x");
  ASSERT_EQ(::symlink((dir + "keep").c_str(), (dir + "temp/link").c_str()), 0);
  ASSERT_EQ(::symlink((dir + "keep").c_str(), (dir + "alias").c_str()), 0);

  EXPECT_TRUE(DeleteDirectory(dir + "Temp"));
  EXPECT_FALSE(Exists("temp"));
  EXPECT_TRUE(Exists("keep/precious.mkv"));
  EXPECT_FALSE(DeleteDirectory(dir + "alias"));  // a link to a folder is no folder
  EXPECT_TRUE(Exists("keep/precious.mkv"));
  EXPECT_FALSE(DeleteDirectory(dir + "missing"));
  EXPECT_FALSE(DeleteDirectory(""));
}

}  // namespace
}  // namespace tolvana
