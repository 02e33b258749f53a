#include "bridge/TopicNames.h"

namespace ln::mqtt {

std::string TopicLevelProblem(const std::string& name) {
    if (name.empty())
        return "is empty";
    for (const char c : name) {
        if (c == '/')
            return "holds '/', which would add a topic level";
        if (c == '+' || c == '#')
            return std::string("holds the wildcard '") + c + "'";
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "holds a control character";
    }
    return {};
}

std::string TopicPrefixProblem(const std::string& prefix) {
    if (prefix.empty())
        return "is empty";
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = prefix.find('/', start);
        const std::string level = prefix.substr(start, slash - start);
        if (level.empty())
            return "has an empty level";
        const std::string problem = TopicLevelProblem(level);
        if (!problem.empty())
            return problem;
        if (slash == std::string::npos)
            return {};
        start = slash + 1;
    }
}

TopicNames::TopicNames(const std::string& prefix, const std::string& station)
    : root_(prefix + "/" + station) {}

std::optional<std::string> TopicNames::SupplyOfSet(const std::string& topic) const {
    const std::string head = root_ + "/";
    const std::string tail = "/set";
    if (topic.size() <= head.size() + tail.size() || topic.compare(0, head.size(), head) != 0 ||
        topic.compare(topic.size() - tail.size(), tail.size(), tail) != 0)
        return std::nullopt;
    std::string supply = topic.substr(head.size(), topic.size() - head.size() - tail.size());
    if (!TopicLevelProblem(supply).empty())
        return std::nullopt;
    return supply;
}

} // namespace ln::mqtt
