#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace kolven::platform {

// Writes every byte to the descriptor, going on after interruptions; false
// when the system refuses some.
bool writeAllBytes(int fd, const char* data, size_t size);

struct WriteBehindState;

// The bytes of one large file written on a thread of the platform's, in the
// order they are handed, so that whoever makes them does not wait for the
// system to take them. Few parts are in flight at once: handing waits for
// room, so the memory held stays small however large the file.
class WriteBehind {
 public:
  explicit WriteBehind(int fd);
  // Waits for the parts handed; those not yet begun are not written.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Takes the bytes for writing after those handed before; bytes is left
  // empty (with the room of a part already written, when there is one).
  void hand(std::string& bytes);
  // Once every part handed is written: false when one could not be.
  bool settle();
  // True once a part could not be written.
  bool failed() const;

 private:
  std::shared_ptr<WriteBehindState> state_;
};

}  // namespace kolven::platform
