// Stands for the game's header that relative_probe/src/engine reaches for.
#pragma once
