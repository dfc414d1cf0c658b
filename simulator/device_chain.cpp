#include "simulator/device_chain.h"

namespace simulator {

namespace {

using device::DeviceEntry;

// Tries to open the entry's device into chain; false, with the reason kept, when it cannot.
bool attempt(const DeviceEntry& entry, device::DeviceContext& context, DeviceChain& chain) {
  try {
    chain.device = entry.make(context, nullptr);
    chain.name = entry.name;
    chain.drawsOnTerminal = entry.drawsOnTerminal;
    chain.interactive = entry.interactive;
  } catch (const device::DeviceUnavailable& e) {
    chain.reasons.push_back("no " + std::string(entry.name) + ": " + e.what());
  }
  return chain.device != nullptr;
}

// The device the options ask for outright, if they do: by an option of its own, by --device, or
// as the one that plays the script.
const DeviceEntry* asked(const Options& o) {
  for (const DeviceEntry* entry : device::deviceCatalog()) {
    if (entry->kind != DeviceEntry::Kind::Device) {
      continue;
    }
    const bool chosen =
        entry->chosenBy.empty() ? o.device == entry->name : o.values.has(entry->chosenBy);
    if (chosen || (!o.device && o.script && entry->playsScript)) {
      return entry;
    }
  }
  return nullptr;
}

// The first interactive device that opens. That an interactive device cannot be had at all (no
// display, no terminal) is worth a line only when none opens: then every reason is given, in
// the order of the choices.
void openInteractive(const Options& o, device::DeviceContext& context, DeviceChain& chain) {
  std::vector<std::string> all;
  for (const DeviceEntry* entry : device::deviceCatalog()) {
    if (!entry->interactive) {
      continue;
    }
    if (const std::string problem = entry->problem ? entry->problem(o.values) : std::string();
        !problem.empty()) {
      all.push_back("no " + std::string(entry->name) + ": " + problem);
      continue;
    }
    const std::size_t before = chain.reasons.size();
    const bool opened = attempt(*entry, context, chain);
    all.insert(all.end(), chain.reasons.begin() + static_cast<std::ptrdiff_t>(before),
               chain.reasons.end());
    if (opened) {
      return;
    }
  }
  chain.reasons = all;
}

}  // namespace

DeviceChain openDevices(const Options& o, device::DeviceContext& context) {
  DeviceChain chain;
  if (const DeviceEntry* entry = asked(o)) {
    const std::string problem = entry->problem ? entry->problem(o.values) : std::string();
    if (!problem.empty()) {
      chain.reasons.push_back("no " + std::string(entry->name) + ": " + problem);
      return chain;
    }
    attempt(*entry, context, chain);
  } else {
    openInteractive(o, context, chain);
  }
  if (!chain.device) {
    return chain;
  }
  context.deviceName = chain.name;
  for (const DeviceEntry* entry : device::deviceCatalog()) {
    if (entry->kind == DeviceEntry::Kind::Wrapper && o.values.has(entry->chosenBy)) {
      chain.device = entry->make(context, std::move(chain.device));
    }
  }
  return chain;
}

}  // namespace simulator
