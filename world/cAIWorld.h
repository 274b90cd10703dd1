#pragma once
// Everything the world offers, in one include.

#include "world/cAIBaseObject.h"
#include "world/cAIEnvironment.h"
#include "world/cAIRandom.h"
#include "world/cAIReality.h"
#include "world/cAIReferenceLists.h"
#include "world/cAIThings.h"
#include "world/cAIWorldCheck.h"

#include "physics/cAIBrick.h"
#include "physics/cAIExplosions.h"
#include "physics/cAILink.h"
#include "physics/cAIPosition.h"
#include "physics/cAITool.h"
#include "physics/cAIVibes.h"

#include "life/cAIBird.h"
#include "life/cAIBot.h"
#include "life/cAICrab.h"
#include "life/cAICreature.h"
#include "life/cAIGoals.h"
#include "life/cAIGrazer.h"
#include "life/cAIHawk.h"
#include "life/cAILife.h"
#include "life/cAIQuestrel.h"
#include "life/cAITrees.h"
#include "life/cAITrex.h"
