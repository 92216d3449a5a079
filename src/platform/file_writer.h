#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The one writer of every file the program makes: line-data and plotting
// files, parameter files, hard copies, pictures and dumps. The bytes go to a
// temporary file in the directory of the named file, which takes the name only
// when commit() finds everything written; until then, and after any failure,
// a file that had the name stays as it was, and nothing partial is left behind.
// The temporary has no name at all where the file system allows, so that not
// even a program killed outright leaves it; elsewhere its hidden name carries
// the process id, and the first file written in a directory removes those of
// processes that no longer run.
namespace kolven::platform {

class WriteBehind;

// What a file already standing at the name may be.
enum class AtName {
  ReplaceFile,      // a regular file is replaced; anything else refuses the file
  NeverReplace,     // any entry refuses the file (hard copies never replace one)
  ReplaceOrStream,  // also a device or pipe named on the command line, written
                    // straight; "-" is standard output
};

// From then on, a signal that ends the program (interrupt, terminate, hang-up,
// quit) first removes the temporary files being written; a signal the program
// was started to ignore stays ignored. A closed pipe and the file-size limit
// no longer end the program: the write they stop fails, and is reported as
// any failed write. Called once, early in main.
void takeOverSignals();

// A file of the program's own (a lock) that a signal ending the program
// removes as it removes the temporaries: the slot to give back to
// keepOnEndingSignal once the file is gone, -1 when none is free.
int removeOnEndingSignal(const std::string& path);
void keepOnEndingSignal(int slot);

// For tests: whether files are made unnamed where the system allows; when
// not, they are written under hidden names of their own, as on a file
// system that cannot make unnamed files.
void allowUnnamedFiles(bool allowed);

// A file written whole and on its way to its name: the descriptor and the
// names, no bytes.
struct FinishedFile {
  int fd = -1;
  std::string target;
  bool unnamed = false;   // made without a name, linked in at the end
  std::string temporary;  // the hidden name it is written under, if any
  int liveSlot = -1;      // where a signal handler finds the temporary name
  AtName atName = AtName::ReplaceFile;

  // Written straight to a device or standard output.
  bool streamed() const { return !unnamed && temporary.empty(); }
};

// Makes the file durable and puts it under its name. False when that fails;
// the unfinished file is then removed and the old one stays. nameTaken tells
// whether the name was found taken under NeverReplace.
bool commitFinished(FinishedFile& file, bool* nameTaken = nullptr);
// Removes the unfinished file; the old one stays.
void dropFinished(FinishedFile& file);

class FileWriter {
 public:
  FileWriter();
  // An unfinished file is removed; a file that had the name stays.
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Starts the file for a name as the program names it (files.h); false when
  // the name holds a control character, its directory does not exist or
  // cannot be written, or something other than a regular file has the name.
  bool create(std::string_view name);
  // The same for a host path as given (command-line dumps, hard copies).
  bool createHost(const std::string& path, AtName atName = AtName::ReplaceFile);
  bool isOpen() const { return file_.fd >= 0; }

  // From now on the bytes go out on a thread of the platform's, in order,
  // while the caller goes on (for the large line-data files of a run);
  // failed() tells of a failure once it is known, and finish or commit wait
  // for every byte. Only for a file that goes to its name by a rename.
  void writeOnOwnThread();

  // Appends the bytes and CR LF.
  void writeLine(std::string_view bytes);
  // Appends bytes without a line end.
  void writeBytes(std::string_view bytes);
  // Appends raw bytes, for stream callbacks (PNG and picture encoders); false
  // once anything could not be written.
  bool append(const void* data, size_t size);

  // Writes what is buffered, makes it durable and puts the file under its
  // name. False when anything could not be written or the name could not be
  // taken; the old file then stays and the unfinished one is removed.
  bool commit();
  // Writes what is buffered and gives the file up for committing elsewhere
  // (CommitQueue); nothing when anything could not be written, and the
  // unfinished file is then removed. The writer is closed either way.
  std::optional<FinishedFile> finish();
  // Drops the unfinished file; a file that had the name stays.
  void discard();

  // True once a write has failed.
  bool failed() const;
  // True when createHost or commit found the name taken under NeverReplace.
  bool nameTaken() const { return nameTaken_; }
  // The host path the file goes to.
  const std::string& path() const { return file_.target; }

 private:
  void flush();
  // Takes the descriptor and the temporary from the writer.
  FinishedFile release();

  FinishedFile file_;  // the file as it is being written
  std::string buffer_;
  std::unique_ptr<WriteBehind> behind_;  // while written on the platform's thread
  bool failed_ = false;
  bool nameTaken_ = false;
};

}  // namespace kolven::platform
