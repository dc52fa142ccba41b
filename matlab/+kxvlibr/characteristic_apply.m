function [ddT, Q_E, Q_G] = characteristic_apply(fit, t_G, t_AC, t_E)
%CHARACTERISTIC_APPLY  A fitted characteristic equation at temperatures:
%   its characteristic temperature difference and the duties it gives.
%
%   [ddT, Q_E, Q_G] = kxvlibr.characteristic_apply(fit, t_G, t_AC, t_E)
%
%   fit: a fit of kxvlibr.characteristic (a struct of every field of
%   d.characteristic_fields, each a real number; d = kxvlibr.description()).
%   t_G, t_AC, t_E: the circuits' mean temperatures (degC) through the
%   generator, the absorber and the condenser, and the evaporator, arrays of
%   one size or numbers. ddT (K) = t_G - a t_AC + e t_E, Q_E (kW) =
%   s_E ddT + r_E and Q_G (kW) = s_G ddT + r_G, of that size, by the very
%   expressions the fit's residuals were taken with
%   (kxv_characteristic_apply of the C API); NaN for a fit without a result.
%
%   See also kxvlibr.characteristic, kxvlibr.rating.
if nargin ~= 4
    error('kxvlibr:arguments', ['kxvlibr.characteristic_apply: call it as ' ...
                                '[ddT, Q_E, Q_G] = kxvlibr.characteristic_apply(fit, t_G, t_AC, t_E)']);
end
if ~isstruct(fit) || ~isscalar(fit)
    error('kxvlibr:arguments', ['kxvlibr.characteristic_apply: the first input is a fit of ' ...
                                'kxvlibr.characteristic']);
end
t = {t_G, t_AC, t_E};
shape = [1 1];
for k = 1:numel(t)
    if ~(isnumeric(t{k}) && isreal(t{k}))
        error('kxvlibr:arguments', ['kxvlibr.characteristic_apply: the temperatures are ' ...
                                    'numbers, not a %s'], class(t{k}));
    end
    t{k} = double(full(t{k}));
    if numel(t{k}) ~= 1
        if prod(shape) ~= 1 && ~isequal(size(t{k}), shape)
            error('kxvlibr:arguments', ['kxvlibr.characteristic_apply: temperatures of sizes ' ...
                                        '%s and %s do not match: give arrays of one size, or ' ...
                                        'numbers'], mat2str(shape), mat2str(size(t{k})));
        end
        shape = size(t{k});
    end
end
for k = 1:numel(t)
    if numel(t{k}) == 1
        t{k} = repmat(t{k}, shape);
    end
end
[ddT, Q_E, Q_G] = kxvlibr.rating_machinery('apply', fit, t{:});
end
