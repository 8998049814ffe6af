#include "host/timeline/call_log.h"

namespace host {

const Argument* Call::Find(const std::string& argumentName) const {
  for (const Argument& argument : arguments) {
    if (argument.name == argumentName) return &argument;
  }
  return nullptr;
}

std::string Call::Text(const std::string& argumentName) const {
  const Argument* argument = Find(argumentName);
  if (!argument) return {};
  if (const auto* text = std::get_if<std::string>(&argument->value)) return *text;
  return {};
}

double Call::Number(const std::string& argumentName) const {
  const Argument* argument = Find(argumentName);
  if (!argument) return 0.0;
  if (const auto* number = std::get_if<double>(&argument->value)) return *number;
  if (const auto* integer = std::get_if<std::int64_t>(&argument->value)) {
    return static_cast<double>(*integer);
  }
  if (const auto* flag = std::get_if<bool>(&argument->value)) return *flag ? 1.0 : 0.0;
  return 0.0;
}

void CallLog::Record(double time, std::string name, std::vector<Argument> arguments,
                     bool perFrame) {
  calls_.push_back(Call{time, std::move(name), std::move(arguments), perFrame});
}

std::vector<Call> CallLog::Since(std::size_t from, bool withFrames) const {
  std::vector<Call> result;
  for (std::size_t i = from; i < calls_.size(); ++i) {
    if (withFrames || !calls_[i].perFrame) result.push_back(calls_[i]);
  }
  return result;
}

std::vector<std::string> CallLog::Names(std::size_t from, bool withFrames) const {
  std::vector<std::string> names;
  for (const Call& call : Since(from, withFrames)) names.push_back(call.name);
  return names;
}

}  // namespace host
