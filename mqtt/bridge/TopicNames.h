// The bridge's topic tree, P = prefix/station:
//   P/bridge             retained online/offline (offline also as the will)
//   P/<supply>/state     retained online/lost/offline
//   P/<supply>/info      retained model, version, port, limits
//   P/<supply>/status    one reading, QoS 0
//   P/<supply>/set       commands in (QoS 1)
//   P/<supply>/result    the answer to each command
// Names that go into a topic are checked here once, so that a station or a
// supply name can never add a level or a wildcard to the tree.
#pragma once

#include <optional>
#include <string>

namespace ln::mqtt {

// Why `name` cannot be one topic level ("" when it can): empty, or holding '/',
// '+', '#' or a control character.
std::string TopicLevelProblem(const std::string& name);
// As TopicLevelProblem, for a prefix that may span levels ("lab/ln4300") but has
// no empty level.
std::string TopicPrefixProblem(const std::string& prefix);

class TopicNames {
public:
    // Both must have passed the checks above.
    TopicNames(const std::string& prefix, const std::string& station);

    std::string Bridge() const { return root_ + "/bridge"; }
    std::string State(const std::string& supply) const { return Of(supply, "state"); }
    std::string Info(const std::string& supply) const { return Of(supply, "info"); }
    std::string Status(const std::string& supply) const { return Of(supply, "status"); }
    std::string Set(const std::string& supply) const { return Of(supply, "set"); }
    std::string Result(const std::string& supply) const { return Of(supply, "result"); }
    // The subscription that takes every supply's commands.
    std::string SetFilter() const { return root_ + "/+/set"; }
    // The supply a command topic is for; nothing for any other topic.
    std::optional<std::string> SupplyOfSet(const std::string& topic) const;

private:
    std::string Of(const std::string& supply, const char* leaf) const {
        return root_ + "/" + supply + "/" + leaf;
    }
    std::string root_;
};

} // namespace ln::mqtt
