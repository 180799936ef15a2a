// Dialogs for tests: scripted answers ("" cancels; an empty queue cancels)
// and every request and message box captured.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace platform::fake {

class FakeDialogs : public Dialogs {
 public:
  struct Request {
    bool save;
    std::string title;
    std::string filters;
    std::string initial_path;
  };
  struct Box {
    std::string text;
    std::string caption;
  };

  std::string OpenFile(const std::string& title, const std::string& filters,
                       const std::string& initial_path = "") override;
  std::string SaveFile(const std::string& title, const std::string& filters,
                       const std::string& initial_path = "") override;
  void Message(const std::string& text, const std::string& caption) override;

  std::deque<std::string> answers;  // taken in order by OpenFile and SaveFile
  std::vector<Request> requests;
  std::vector<Box> messages;
};

}  // namespace platform::fake
