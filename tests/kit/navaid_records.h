// Builders of NDB, marker and waypoint records for tests and the sample.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "container/run_context.h"
#include "kit/bgl_builder.h"
#include "output/console.h"
#include "output/xml_output.h"

namespace morvane::kit {

struct NdbSpec {
  uint16_t type = 1;
  uint32_t frequencyHz = 350000;
  uint32_t rawLon = RawLon(-90.0);
  uint32_t rawLat = RawLat(45.0);
  int32_t altitudeMm = 0;
  float rangeM = 46300.0f;  // 25 nautical miles
  float magvar = 0.0f;
  std::string ident = "MV";
  std::string region = "K1";
  std::string airport;  // owning airport; empty for a stand-alone NDB
  std::string name;     // written as a name sub-record when not empty
  Blob subrecords;      // further sub-records after the name
};

// An NDB record (id 0x17) with its size field filled in.
Blob NdbRecord(const NdbSpec& ndb);

struct MarkerSpec {
  uint8_t headingSteps = 0;  // 1/256 of a full circle
  uint8_t type = 0;
  uint32_t rawLon = RawLon(-90.0);
  uint32_t rawLat = RawLat(45.0);
  int32_t altitudeMm = 0;
  std::string ident;
  std::string region;
};

// A marker record (id 0x18) of 26 bytes.
Blob MarkerRecord(const MarkerSpec& marker);

// One end of a route; an empty identifier with type 0 is "no waypoint".
struct RouteEndSpec {
  std::string ident;
  uint32_t type = 0;  // bits 0 to 3 of the field
  std::string region;
  float altitudeM = 0.0f;
};

struct RouteSpec {
  uint8_t type = 1;
  std::string name;  // up to 8 characters; zero-filled to 8
  RouteEndSpec next;
  RouteEndSpec previous;
};

struct WaypointSpec {
  uint8_t type = 1;
  uint32_t rawLon = RawLon(-90.0);
  uint32_t rawLat = RawLat(45.0);
  float magvar = 0.0f;
  std::string ident = "WPT";
  std::string region = "K1";
  std::string airport;  // owning airport; empty for a stand-alone waypoint
  std::vector<RouteSpec> routes;
  int routeCount = -1;  // the stored count; -1: the number of routes
};

// A waypoint record (id 0x22) with its route entries.
Blob WaypointRecord(const WaypointSpec& waypoint);

// The lines of standard output that the section writers printed: `out`
// without the driver's progress lines.
std::string SectionMessages(const std::string& out);

// The lines of a text ended by "\n".
std::vector<std::string> Lines(const std::string& text);

// A run context over the bytes of a blob, with the document and the console
// in memory, for calling section handlers and list-entry writers directly.
class RecordRun {
 public:
  explicit RecordRun(const Blob& bytes);
  RecordRun(const RecordRun&) = delete;
  RecordRun& operator=(const RecordRun&) = delete;

  // The document so far, with "\n" line ends.
  std::string Document() const;
  const std::string& Out() const { return console.CapturedOut(); }

  std::vector<uint8_t> bytes;
  CXmlOutput xmlOut;
  CConsole console;
  CRunContext run;
};

}  // namespace morvane::kit
