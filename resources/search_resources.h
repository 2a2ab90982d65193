// The Search dialog's resource table (template 115, keyboard picture 119).
#pragma once

void RegisterSearchResources();
