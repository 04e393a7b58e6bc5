#pragma once
// Connects the event-hub messages of ui/screen_events.h to the screens that
// answer them. The start of the game calls it after every reset of the hubs;
// a message already connected keeps its listener.
void LinkScreens();
