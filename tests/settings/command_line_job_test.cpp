// A queue job run the way queue.bat runs it: the program started in its
// folder with the job file, "start" and "kill", without a window. It loads
// the job (its output folder and name), starts the job thread, which opens
// the job log there, and ends by itself.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(CommandLineJob, LoadsTheJobStartsItAndEnds) {
  const char* dist = std::getenv("TOLVANA_DIST");
  ASSERT_NE(dist, nullptr);
  char pattern[] = "/tmp/tolvana-cljob-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  struct RemoveAtEnd {
    std::filesystem::path path;
    ~RemoveAtEnd() { std::filesystem::remove_all(path); }
  } removeAtEnd{folder};
  // The tools tree of the program folder, with the marker that keeps start-up
  // from offering the Nero encoder's download page.
  const std::filesystem::path tools = std::filesystem::path(dist) / "exe";
  std::filesystem::create_directories(folder / "exe");
  for (const auto& entry : std::filesystem::directory_iterator(tools)) {
    const std::filesystem::path name = entry.path().filename();
    if (name != "BeSweet") std::filesystem::create_symlink(entry.path(), folder / "exe" / name);
  }
  std::filesystem::create_directories(folder / "exe" / "BeSweet");
  if (std::filesystem::is_directory(tools / "BeSweet"))
    for (const auto& entry : std::filesystem::directory_iterator(tools / "BeSweet"))
      std::filesystem::create_symlink(entry.path(), folder / "exe" / "BeSweet" / entry.path().filename());
  std::ofstream(folder / "exe" / "BeSweet" / "noneroAacEnc.here") << "";
  std::filesystem::create_directories(folder / "films");
  std::filesystem::create_directories(folder / "out");
  std::ofstream(folder / "films" / "clip.mkv") << "x";
  std::ofstream(folder / "queue1.ini", std::ios::binary)
      << "; Tolvana queue parameters\r\n[Tolvana]\r\n"
      << "Input File = " << (folder / "films" / "clip.mkv").string() << "\r\n"
      << "Output Folder = " << (folder / "out").string() << "/\r\n"
      << "Container = MKV\r\nMovie Name = holiday\r\n";

  const std::string command = "cd '" + folder.string() + "' && TOLVANA_HEADLESS=1 '" +
                              (std::filesystem::path(dist) / "tolvana").string() +
                              "' queue1.ini start kill > run.txt 2>&1";
  // The one-byte clip.mkv is no movie: the job fails, and its exit code says so.
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << ReadWholeFile(folder / "run.txt");
  EXPECT_EQ(WEXITSTATUS(status), 1) << ReadWholeFile(folder / "run.txt");

  const std::string log = ReadWholeFile(folder / "out" / "holiday.log");
  EXPECT_NE(log.find("START JOBS"), std::string::npos) << "the job log of the loaded job\n" << log;
  EXPECT_TRUE(std::filesystem::is_directory(folder / "out" / "temp"));
}

}  // namespace
