/*
 * Declares A so that App can call it by signature alone.
 */
#pragma once
int A();
