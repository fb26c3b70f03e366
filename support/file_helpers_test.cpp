#include "support/file_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/fake_host.h"

namespace {

// A file system that only answers open and remove as a test says, and counts the
// files it handed out that are still open.
class CountingFileSystem : public FileSystem {
 public:
  Status openResult = Status::success();
  Status removeResult = Status::success();
  OpenMode lastMode = OpenMode::kRead;
  std::string lastPath = {};
  int openFiles = 0;

  class CountedFile : public File {
   public:
    explicit CountedFile(int& open) : open_(open) { ++open_; }
    ~CountedFile() override { --open_; }
    Status readAt(std::uint64_t, std::span<std::uint8_t>, std::size_t* got) override {
      *got = 0;
      return Status::success();
    }
    Status writeAt(std::uint64_t, std::span<const std::uint8_t>, std::size_t* put) override {
      *put = 0;
      return Status::success();
    }
    Status size(std::uint64_t* sizeBytes) override {
      *sizeBytes = 0;
      return Status::success();
    }
    Status truncate(std::uint64_t) override { return Status::success(); }
    const std::string& path() const override { return path_; }

   private:
    int& open_;
    std::string path_ = {};
  };

  Status open(std::string_view path, OpenMode mode, std::unique_ptr<File>* file) override {
    lastPath = std::string(path);
    lastMode = mode;
    if (openResult.ok()) *file = std::make_unique<CountedFile>(openFiles);
    return openResult;
  }
  Status create(std::string_view, CreateMode, std::unique_ptr<File>*) override {
    return Status::failure(DosError::kAccessDenied, "create", "");
  }
  Status remove(std::string_view path) override {
    lastPath = std::string(path);
    return removeResult;
  }
  Status rename(std::string_view, std::string_view to) override {
    lastPath = std::string(to);
    return Status::success();
  }
  Status findFiles(std::string_view, std::vector<DirEntry>*) override { return Status::success(); }
  Status facts(std::string_view, FileFacts*) override {
    return Status::failure(DosError::kFileNotFound, "stat", "");
  }
  Status lockFile(std::string_view, std::uint64_t, std::unique_ptr<FileLock>*) override {
    return Status::failure(DosError::kAccessDenied, "lock", "");
  }
  bool isDirectory(std::string_view) override { return false; }
  bool sameFile(std::string_view, std::string_view) override { return false; }
  std::optional<std::string> volumeLabel(std::string_view) override { return std::nullopt; }
  std::string currentDirectory() override { return "/"; }
  Status hostPath(std::string_view path, std::string* out) override {
    *out = std::string(path);
    return Status::success();
  }
  Status createPrivateDirectory(std::string_view, std::string*) override {
    return Status::failure(DosError::kAccessDenied, "mkdir", "");
  }
  Status removeDirectoryTree(std::string_view) override { return Status::success(); }
  Status emptyDirectory(std::string_view) override { return Status::success(); }
};

TEST(FileExists, OpensForReadingAndWritingAndClosesAtOnce) {
  CountingFileSystem files;
  EXPECT_TRUE(fileExists(files, "C:\\BBS\\CONFIG.QV"));
  EXPECT_EQ(files.lastMode, OpenMode::kReadWrite);
  EXPECT_EQ(files.lastPath, "C:\\BBS\\CONFIG.QV");
  EXPECT_EQ(files.openFiles, 0);
}

TEST(FileExists, AnyFailedOpenCountsAsMissing) {
  CountingFileSystem files;
  for (std::uint16_t code : {DosError::kFileNotFound, DosError::kPathNotFound,
                             DosError::kAccessDenied, DosError::kTooManyOpenFiles}) {
    files.openResult = Status::failure(code, "open", "X");
    EXPECT_FALSE(fileExists(files, "X")) << code;
  }
}

TEST(FileExists, OnTheHostAReadOnlyFileCountsAsMissing) {
  TestHost test;
  std::string writable = test.writeFile("AREA/GOOD.ZIP", "data");
  std::string readOnly = test.writeFile("AREA/LOCKED.ZIP", "data");
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
  EXPECT_TRUE(fileExists(test.host().files, writable));
  EXPECT_FALSE(fileExists(test.host().files, readOnly));
  EXPECT_FALSE(fileExists(test.host().files, test.path("AREA/NONE.ZIP")));
  EXPECT_FALSE(fileExists(test.host().files, test.path("AREA")));
}

TEST(DeleteFile, ReturnsTheDosCodeOfTheRemove) {
  CountingFileSystem files;
  EXPECT_EQ(deleteFile(files, "C:\\TEMP\\FILE_ID.DIZ"), 0);
  EXPECT_EQ(files.lastPath, "C:\\TEMP\\FILE_ID.DIZ");
  files.removeResult = Status::failure(DosError::kAccessDenied, "delete", "X");
  EXPECT_EQ(deleteFile(files, "X"), DosError::kAccessDenied);
}

TEST(DeleteFile, OnTheHostRemovesOrNamesTheError) {
  TestHost test;
  std::string list = test.writeFile("AREA/FILES.BBS", "x");
  EXPECT_EQ(deleteFile(test.host().files, list), 0);
  EXPECT_FALSE(test.exists("AREA/FILES.BBS"));
  EXPECT_EQ(deleteFile(test.host().files, list), DosError::kFileNotFound);
  EXPECT_EQ(deleteFile(test.host().files, test.path("NOWHERE/FILES.BBS")),
            DosError::kPathNotFound);
}

TEST(ClockTexts, TimeIsTwoDigitFieldsIgnoringHundredths) {
  FakeClock clock;
  clock.time = {1996, 6, 7, 5, 9, 5, 0, 99};
  EXPECT_EQ(timeText(clock), "09:05:00");
  clock.time = {1996, 6, 7, 5, 23, 59, 59, 0};
  EXPECT_EQ(timeText(clock), "23:59:59");
}

TEST(ClockTexts, DateIsMonthFirstWithTheFullYear) {
  FakeClock clock;
  clock.time = {1996, 6, 7, 5, 14, 3, 27, 0};
  EXPECT_EQ(dateText(clock, 0), "06/07/1996");
  EXPECT_EQ(dateText(clock, 1), "Friday, 06/07/1996");
  EXPECT_EQ(dateText(clock, 7), "Friday, 06/07/1996");
  clock.time = {2005, 12, 25, 0, 0, 0, 0, 0};
  EXPECT_EQ(dateText(clock, 1), "Sunday, 12/25/2005");
  clock.time.dayOfWeek = 3;
  EXPECT_EQ(dateText(clock, 1), "Wednesday, 12/25/2005");
  clock.time.dayOfWeek = 6;
  EXPECT_EQ(dateText(clock, 1), "Saturday, 12/25/2005");
}

}  // namespace
