#pragma once
// What a reader kept from a damaged file: it read frames up to a point
// where the data stopped making sense, skipped what it could not use, and
// returns what it read. The importer tells the user.

struct ZTReadDamage {
  bool found = false;
  long offset = -1;      // byte of the file where the first damage starts
  int framesKept = 0;    // frames read and used
  int framesDropped = 0; // damaged frames passed over by their own sizes
  bool stopped = false;  // reading ended at damage it could not pass

  void Note(long at) {
    if (!found) offset = at;
    found = true;
  }
};
