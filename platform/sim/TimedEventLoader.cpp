// Reads the fixture's "events" and the disks that start out of the machine ("plugged":
// false), and plays the events through once, refusing what no PC does: pulling a disk that
// is out, plugging one that is in, or into a place another disk holds, two disks answering
// at one path, and pulling the disk Windows runs from (Windows stops with it).
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "platform/sim/FixtureJson.h"
#include "platform/sim/HotPlug.h"
#include "platform/sim/MachineParts.h"

namespace sim {

using nlohmann::json;

namespace {

TimedEvent ParseEvent(const json& j) {
  ExpectObject(j, "at");
  if (!j.contains("at")) throw MemberError("at", "every event needs its time");
  TimedEvent event;
  event.at = Seconds(j, "at", 0.0);
  event.pull = Get<std::string>(j, "pull", "");
  event.plug = Get<std::string>(j, "plug", "");
  if (event.pull.empty() && event.plug.empty())
    throw MemberError("pull", "an event pulls a disk, plugs one, or both (one in the other's place)");
  return event;
}

std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Which disks are in, which place each takes, and the paths each answers at, as the events
// move them. A disk's place is its own port until it is put in another disk's place.
class Timeline {
 public:
  explicit Timeline(Machine& machine) {
    const std::string windowsRoot = LowerCase(machine.system.WindowsFolder().substr(0, 3));
    auto windowsVolume = [&](const Volume& volume) {
      if (LowerCase(volume.root) == windowsRoot)
        windowsDisks_.insert(volume.disks.begin(), volume.disks.end());
    };
    for (const Volume& volume : machine.volumes) windowsVolume(volume);
    for (const auto& pulled : machine.pulledDisks)
      for (const Volume& volume : pulled.second.volumes) windowsVolume(volume);
    for (const auto& device : machine.devices) {
      const auto* disk = dynamic_cast<const DiskDeviceModel*>(device.get());
      if (!disk) continue;
      const auto pulled = machine.pulledDisks.find(disk->id);
      const bool in = pulled == machine.pulledDisks.end();
      for (const std::string& path : in ? disk->paths : pulled->second.paths)
        paths_[disk->id].insert(LowerCase(path));
      place_[disk->id] = disk->id;
      holder_[disk->id] = in ? disk->id : "";
      if (!in && windowsDisks_.count(disk->id))
        throw std::runtime_error("disk \"" + disk->id +
                                 "\" holds the Windows folder: Windows starts from it");
    }
  }

  void Play(const TimedEvent& event) {
    if (event.pull == event.plug)
      throw std::runtime_error("disk \"" + event.pull +
                               "\" cannot go in its own place: pull and plug it at two times");
    if (!event.pull.empty()) Pull(event.pull);
    if (!event.plug.empty()) Plug(event.plug, event.pull);
  }

 private:
  bool In(const std::string& id) const { return holder_.at(place_.at(id)) == id; }

  void Known(const std::string& id) const {
    if (!place_.count(id)) throw std::runtime_error("there is no disk \"" + id + "\"");
  }

  void Pull(const std::string& id) {
    Known(id);
    if (!In(id)) throw std::runtime_error("disk \"" + id + "\" is out already");
    if (windowsDisks_.count(id))
      throw std::runtime_error("disk \"" + id + "\" holds the Windows folder: Windows stops without it");
    holder_[place_[id]] = "";
  }

  // Plugs `id` into its own place, or into `into`'s place when given.
  void Plug(const std::string& id, const std::string& into) {
    Known(id);
    if (In(id)) throw std::runtime_error("disk \"" + id + "\" is in already");
    if (!into.empty()) place_[id] = place_[into];
    const std::string& holder = holder_[place_[id]];
    if (!holder.empty())
      throw std::runtime_error("disk \"" + id + "\" goes where disk \"" + holder + "\" is");
    for (const auto& other : paths_) {
      if (other.first == id || !In(other.first)) continue;
      for (const std::string& path : paths_[id])
        if (other.second.count(path))
          throw std::runtime_error("disks \"" + id + "\" and \"" + other.first +
                                   "\" would both answer at " + path);
    }
    holder_[place_[id]] = id;
  }

  std::set<std::string> windowsDisks_;
  std::map<std::string, std::set<std::string>> paths_;  // lower case, by disk id
  std::map<std::string, std::string> place_;             // disk id -> place
  std::map<std::string, std::string> holder_;            // place -> disk id in it, or empty
};

std::string At(double seconds) {
  std::ostringstream text;
  text << "event at " << seconds << " s: ";
  return text.str();
}

}  // namespace

void ParseTimedEvents(const json& root, Machine& machine) {
  for (const auto& disk : Array(root, "disks")) {
    if (Get<bool>(disk, "plugged", true)) continue;
    const std::string id = Get<std::string>(disk, "id", "");
    if (!PullDisk(machine, id)) throw std::runtime_error("disk \"" + id + "\" cannot start out");
    machine.journal.pop_back();  // it was never in: nothing was pulled
  }
  std::vector<TimedEvent> events;
  for (const auto& item : Array(root, "events")) {
    try {
      events.push_back(ParseEvent(item));
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(std::string("events: ") + e.what());
    }
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const TimedEvent& a, const TimedEvent& b) { return a.at < b.at; });
  Timeline timeline(machine);
  for (const TimedEvent& event : events) {
    try {
      timeline.Play(event);
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(At(event.at) + e.what());
    }
  }
  machine.timedEvents = std::move(events);
}

}  // namespace sim
