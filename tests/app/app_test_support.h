#pragma once
// A program folder of its own for each test: a temporary folder made the
// current directory, with its own registry stand-in and Windows folder (under
// XDG_CONFIG_HOME), and a headless toolkit that is shut down afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/state/globals.h"
#include "platform/gui/gui.h"

namespace tolvana::testing {

class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/tolvana-app-test-XXXXXX";
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir = templ + "/";
    previousDir = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::filesystem::create_directories(dir + "config");
    ::setenv("XDG_CONFIG_HOME", (dir + "config").c_str(), 1);
    ::setenv("TOLVANA_HEADLESS", "1", 1);
    gui::ShutdownGui();
    SetGlobalStartValues();
    gui::ClearShownMessages();
  }
  void TearDown() override {
    gui::ShutdownGui();
    std::error_code ignored;
    std::filesystem::current_path(previousDir, ignored);
    std::filesystem::remove_all(dir, ignored);
  }

  // Writes `bytes` to dir + `name`, making its folders.
  void Put(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(dir + name).parent_path());
    std::FILE* file = std::fopen((dir + name).c_str(), "wb");
    ASSERT_NE(file, nullptr) << name;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  void MakeFolder(const std::string& name) const { std::filesystem::create_directories(dir + name); }
  // The least job file a job starts from: no source yet, the output folder
  // dir + "out/" (made).
  void PutJobFile(const std::string& name) const {
    MakeFolder("out");
    Put(name, "[Tolvana]\r\nInput File = \r\nOutput Folder = " + dir + "out/\r\n");
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir + name); }

  // Message boxes shown so far whose title is `title`.
  static int CountMessages(const std::string& title) {
    int count = 0;
    for (const std::string& shown : gui::ShownMessages())
      if (shown.rfind(title + "\n", 0) == 0) ++count;
    return count;
  }
  static std::string MessageText(const std::string& title) {
    for (const std::string& shown : gui::ShownMessages())
      if (shown.rfind(title + "\n", 0) == 0) return shown.substr(title.size() + 1);
    return "";
  }

  std::string dir;
  std::filesystem::path previousDir;
};

}  // namespace tolvana::testing
