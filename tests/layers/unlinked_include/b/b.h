/*
 * Declares B, the second term in the sum App returns.
 */
#pragma once
int B();
