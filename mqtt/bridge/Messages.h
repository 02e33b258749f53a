// The JSON payloads the bridge publishes. Field names are the topics'
// contract with dashboards and scripts; they live here only.
#pragma once

#include "core/ModelLimits.h"
#include "core/SupplyStatus.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>

namespace ln::mqtt {

// "2026-12-14T09:30:05.123Z": UTC, milliseconds, the form every dashboard parses.
std::string IsoTimeUtc(std::chrono::system_clock::time_point when);

// P/<supply>/info; the limits are null for a model the table lacks.
std::string InfoMessage(const std::string& model, const std::string& version, int port,
                        const std::optional<core::ModelLimits>& limits);

// P/<supply>/status: one reading, stamped with the moment its reply came in.
std::string StatusMessage(const core::SupplyStatus& status,
                          std::chrono::system_clock::time_point received);

// P/<supply>/result; `error` empty for a command that was carried out.
std::string ResultMessage(const nlohmann::json& id, const std::string& error);

} // namespace ln::mqtt
