/*
 * Declares one class per symbol, each adding only its class information and a constructor to
 * TElectricBlock. Drawing, text placement and published properties are inherited, and the symbol
 * data is chosen in the constructor. A further symbol needs a class here, a QM_ELECTRIC_CLASS line
 * with its symbol function, and a RegisterDControl call.
 */
#pragma once
// The second electric library: semiconductors, coils and transformers,
// ground, switch and sources. Unlike the first library these paint a
// gradient or picture given at run time over their symbol.
#include "blocks/Electric.h"

// The one class here that keeps the default 80 x 40 layout with its two pins.
class TZenerDiodeBlock : public TElectricBlock {
    QM_CLASS_INFO
public:
    explicit TZenerDiodeBlock(TComponent* owner = nullptr);
};

class TComparatorBlock : public TElectricBlock {
    QM_CLASS_INFO
public:
    explicit TComparatorBlock(TComponent* owner = nullptr);
};

class TInductorBlock : public TElectricBlock {
    QM_CLASS_INFO
public:
    explicit TInductorBlock(TComponent* owner = nullptr);
};

class TNonLinearInductorBlock : public TElectricBlock {
    QM_CLASS_INFO
public:
    explicit TNonLinearInductorBlock(TComponent* owner = nullptr);
};

// Has a single pin, at the top of its stem.
class TGroundBlock : public TElectricBlock {
    QM_CLASS_INFO
public:
    explicit TGroundBlock(TComponent* owner = nullptr);
};

class TNPNTransistorBlock : public TElectricBlock {
    QM_CLASS_INFO
public:
    explicit TNPNTransistorBlock(TComponent* owner = nullptr);
};

class TPNPTransistorBlock : public TElectricBlock {
    QM_CLASS_INFO
public:
    explicit TPNPTransistorBlock(TComponent* owner = nullptr);
};

// Shares one symbol object with TNPTIGBTBlock; the two differ only in class name and registered
// name.
class TPTIGBTBlock : public TElectricBlock {
    QM_CLASS_INFO
public:
    explicit TPTIGBTBlock(TComponent* owner = nullptr);
};

class TNPTIGBTBlock : public TElectricBlock {
    QM_CLASS_INFO
public:
    explicit TNPTIGBTBlock(TComponent* owner = nullptr);
};

class TPinBlock : public TElectricBlock {
    QM_CLASS_INFO
public:
    explicit TPinBlock(TComponent* owner = nullptr);
};

class TThyristorBlock : public TElectricBlock {
    QM_CLASS_INFO
public:
    explicit TThyristorBlock(TComponent* owner = nullptr);
};

class TMosfetBlock : public TElectricBlock {
    QM_CLASS_INFO
public:
    explicit TMosfetBlock(TComponent* owner = nullptr);
};

class TSwitchBlock : public TElectricBlock {
    QM_CLASS_INFO
public:
    explicit TSwitchBlock(TComponent* owner = nullptr);
};

class TDuoCoilXFormBlock : public TElectricBlock {
    QM_CLASS_INFO
public:
    explicit TDuoCoilXFormBlock(TComponent* owner = nullptr);
};

// Has six pins, two on the left and four on the right, against four in TDuoCoilXFormBlock.
class TTriCoilXFormBlock : public TElectricBlock {
    QM_CLASS_INFO
public:
    explicit TTriCoilXFormBlock(TComponent* owner = nullptr);
};

// Its pins face down and up, as do those of TDCCurrentSourceBlock.
class TDCVoltageSourceBlock : public TElectricBlock {
    QM_CLASS_INFO
public:
    explicit TDCVoltageSourceBlock(TComponent* owner = nullptr);
};

class TDCCurrentSourceBlock : public TElectricBlock {
    QM_CLASS_INFO
public:
    explicit TDCCurrentSourceBlock(TComponent* owner = nullptr);
};

// Adds the seventeen classes to the registry, category "Electric", after the first library.
void RegisterElectricDeviceBlocks();
