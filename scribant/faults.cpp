/*
 * Turns specs such as "NAME=5@3" into faults filed by service index, and answers whether a given
 * call must fail. The text form of add parses, refuses a fault that could match the same call as
 * one already given, and hands over to the typed add, which files the fault and sets the service's
 * armed bit. That bit is set exactly while the service's list is not empty, which clear relies on.
 * The plan counts no calls itself: whoever asks failure passes the number in.
 */
#include "scribant/faults.h"

#include <charconv>
#include <stdexcept>

#include "gate/protocol.h"
#include "scribant/nearest_names.h"

namespace scribant {

namespace {

// Succeeds only if the number uses up the whole text and fits T: "5x" is refused, and so is
// "70000" for a 16-bit code. A lone "0x" is too short to lose its prefix, so parsing stops at the
// x and fails.
template <class T>
bool parseNumber(std::string_view text, T& value) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

std::optional<std::string> FaultPlan::add(std::string_view spec) {
  const auto equals = spec.find('=');
  if (equals == std::string_view::npos) {
    return "expected SERVICE=CODE or SERVICE=CODE@N, got \"" + std::string(spec) + "\"";
  }
  const std::string service(spec.substr(0, equals));
  std::string_view rest = spec.substr(equals + 1);
  const gate::ServiceSignature* signature = gate::findService(service);
  if (signature == nullptr) {
    // The services that can be made to fail first; a name near only others says so.
    std::string near = nearestServiceNames(service, true);
    if (near.empty()) {
      near = nearestServiceNames(service, false);
    }
    // near is a list separated by commas. With a single name find gives npos, and substr then
    // takes the whole string.
    if (const gate::ServiceSignature* first = gate::findService(near.substr(0, near.find(',')));
        first != nullptr && !first->hasErrorWord()) {
      near += near.find(',') == std::string::npos ? ", which has no error word"
                                                  : ", which have no error word";
    }
    return "there is no service \"" + service + "\"" +
           (near.empty() ? std::string() : " (nearest: " + near + ")");
  }
  if (!signature->hasErrorWord()) {
    return service + " has no error word, so it cannot be made to fail";
  }
  Fault fault;
  std::string_view code = rest;
  if (const auto at = rest.find('@'); at != std::string_view::npos) {
    code = rest.substr(0, at);
    if (!parseNumber(rest.substr(at + 1), fault.onCall) || fault.onCall == 0) {
      return "the call number in \"" + std::string(spec) + "\" must be a whole number from 1";
    }
  }
  if (!parseNumber(code, fault.code) || fault.code == 0) {
    return "the error code in \"" + std::string(spec) + "\" must be a number from 1 to 65535";
  }
  // Two faults for the same call would leave one of them never carried out.
  for (const Fault& given : faults_[gate::serviceIndex(*signature)]) {
    // A fault on every call clashes with any other, while faults on calls 2 and 5 can stand side
    // by side.
    if (given.onCall == 0 || fault.onCall == 0 || given.onCall == fault.onCall) {
      const std::string call =
          given.onCall == 0 ? "on every call" : "on call " + std::to_string(given.onCall);
      return service + " is already made to fail " + call + " (with " + std::to_string(given.code) +
             "): give one fault a call";
    }
  }
  add(service, fault);
  return std::nullopt;
}

// Overlaps are not checked here: of two faults for one call, failure finds the one added first.
void FaultPlan::add(const std::string& service, Fault fault) {
  const gate::ServiceSignature* signature = gate::findService(service);
  if (signature == nullptr) {
    throw std::invalid_argument("a fault for \"" + service + "\", which is not a service");
  }
  const std::size_t index = gate::serviceIndex(*signature);
  faults_[index].push_back(fault);
  armed_.set(index);
}

void FaultPlan::clear() {
  for (std::size_t i = 0; i < faults_.size(); ++i) {
    if (armed_.test(i)) {
      faults_[i].clear();
    }
  }
  armed_.reset();
}

std::optional<std::uint16_t> FaultPlan::failure(std::size_t service, std::uint32_t call) const {
  for (const Fault& f : faults_[service]) {
    if (f.onCall == 0 || f.onCall == call) {
      return f.code;
    }
  }
  return std::nullopt;
}

// An unknown name answers like a service without a fault, where add would throw.
std::optional<std::uint16_t> FaultPlan::failure(const std::string& service,
                                                std::uint32_t call) const {
  const gate::ServiceSignature* signature = gate::findService(service);
  return signature == nullptr ? std::nullopt : failure(gate::serviceIndex(*signature), call);
}

}  // namespace scribant
