#pragma once
// The window's side of a world file: what the window keeps of a world beyond the world itself
// (the camera, the check boxes, the castle's up-downs, the gravity bar and how the mirror drew
// each thing). It follows the world's "end" line in the same file, in the same line form:
// "window 1", one entry a line, "end". The world's reader hands it over unread; the world knows
// nothing of it. Read from memory, with the line numbers of the whole file in its messages.

#include "frontend/fCamera.h"
#include "frontend/fMirror.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class AIThingList;

/// A place and heading of one of the camera's positions.
struct TPlaceSide {
    float X = 0, Y = 0, H = 0, Direction = 0;
};

struct TWindowSide {
    TCameraMode CameraMode = TCameraMode::Follow;
    float CameraLag = 16;
    float FollowDistance = 10;
    float FollowHeight = 2.5f;
    TPlaceSide CameraPosition, CameraGoal, CameraFocus;
    int32_t CameraTargetId = -1;  ///< the thing whose mirror the camera follows, or -1
    int32_t FollowId = -1;        ///< the thing the follow link names, or -1
    bool Textured = true;
    bool Football = false;
    bool ShoulderCam = true;
    int32_t CastleSize = 2;
    int32_t CastleHeight = 2;
    int32_t Gravity = 1;
    std::vector<TAppearance> Mirrors;  ///< in the order the mirrors were made
};

/// The side as text, "window 1" to "end".
std::string WriteWindowSide(const TWindowSide& side);
/// Reads what WriteWindowSide wrote; firstLine is the file's number of its first line. What names
/// no thing of the list (the world read with it, which may have run on headless since) is let go.
/// An empty text (a file written headless) leaves the side as it is and reads. False with
/// "line N: ..." on anything that is wrong.
bool ReadWindowSide(std::string_view text, int32_t firstLine, const AIThingList& things, TWindowSide& side,
                    std::string& reason);
