/*
 * Declares A, the one function App calls for its result.
 */
#pragma once
int A();
