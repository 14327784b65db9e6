#pragma once

int LinkProbeAnswer();
