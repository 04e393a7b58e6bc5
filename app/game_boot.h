#pragma once
// What the engine calls to start the game: registers the game's scenes and
// seams, then builds the first scene (the surviving "AppMain" root with the
// application object, the UI root and the publishing manager's object).
void GameBoot();

// The scene builders by name ("MainScene", "LoginScene", "BattleScene").
void RegisterGameScenes();
