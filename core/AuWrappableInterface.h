#pragma once
// What a host adapter may ask of an effect beside the effect base: the default value of a
// parameter. Deleting an effect through this base deletes the whole effect.

class AuWrappableInterface {
public:
    virtual ~AuWrappableInterface() = default;
    // The default normalised value of the parameter; 0 for an index out of range.
    virtual float getParameterDefault(int index) = 0;
};
