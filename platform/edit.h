// The EDIT control: window class u"EDIT", for the platform's control registration.
#pragma once

// Registers the class once; later calls do nothing.
void RegisterEditClass();
