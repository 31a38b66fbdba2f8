#pragma once

// The artwork manifest: one record per image file, read from a tab-separated
// text file (manifest.tsv, launcher_manifest.tsv). The generator renders
// from it and the tests check the written files against it.

#include <map>
#include <string>
#include <vector>

struct ArtPoint {
  int x;
  int y;
};

// A rectangle as left, top, right, bottom (all inclusive) or, for keep-out
// areas, as x, y, width, height in image pixels.
struct ArtRect {
  int left;
  int top;
  int right;
  int bottom;
};

struct ArtEntry {
  int id = 0;
  std::string folder;  // below img/, exact case; empty for img/ itself
  std::string file;    // "0.jpg" or "<id>.png"
  int width = 0;
  int height = 0;
  std::string role;
  std::string label;
  std::vector<ArtPoint> sites;   // where the painters draw it (design coordinates)
  bool hasFit = false;
  ArtRect fit{};                 // every placed copy stays inside (inclusive)
  std::vector<ArtRect> keepouts; // image pixels, {x, y, x + w - 1, y + h - 1}
  std::map<std::string, std::string> content;  // role parameters
};

// Reads a manifest; returns false with a message naming the line on any
// malformed line.
bool LoadArtManifest(const std::string& path, std::vector<ArtEntry>& entries, std::string& error);

// "ChainEffect/Comp/69.png", "0.jpg".
std::string ArtRelativePath(const ArtEntry& entry);

// Content value or `fallback`.
std::string ArtContent(const ArtEntry& entry, const std::string& key, const std::string& fallback = "");

// One item of a list-valued content field ("s=10:0,11:1!,12:=Min"): the
// place (a slider slot or a layout row, with an optional "+dy"), and either
// a parameter word or a literal caption; `dim` for a trailing '!'.
struct ArtItem {
  int place = 0;
  int dy = 0;
  int word = -1;          // -1 when a literal caption is given
  std::string caption;    // literal caption ('_' stands for a blank)
  bool dim = false;
};

std::vector<ArtItem> ArtItems(const ArtEntry& entry, const std::string& key);
