function [fit, s] = characteristic(varargin)
%CHARACTERISTIC  The characteristic equation of a machine's ratings, the
%   form energy-system tools take a sorption machine in, fitted by least
%   squares: over the mean temperatures, (inlet + outlet) / 2, of the
%   circuits through the generator (t_G), the absorber and the condenser
%   (t_AC) and the evaporator (t_E),
%      ddT = t_G - a t_AC + e t_E,   Q_E = s_E ddT + r_E,   Q_G = s_G ddT + r_G.
%
%   fit = kxvlibr.characteristic('single_effect', 'rating', 'T_hot', hot, ...)
%   [fit, s] = kxvlibr.characteristic(...)   and the map, s = kxvlibr.rating(...)
%   fit = kxvlibr.characteristic(s)          the fit of a map s = kxvlibr.rating(...)
%   fit = kxvlibr.characteristic(t_G, t_AC, t_E, Q_E, Q_G)   of rows of one's own
%
%   The first form rates the machine over the options' arrays, as
%   kxvlibr.rating takes them (the machine, the kind, option-value pairs,
%   'threads'), and fits the characteristic to the ratings that have a
%   result; the others are left out and counted. The machines with a
%   characteristic: those whose d.machines(k).rating.characteristic lists
%   its quantities (d = kxvlibr.description()). The last form fits rows of
%   temperatures (degC) and duties (kW): arrays of one size, or numbers; a
%   row with a value NaN or infinite is left out.
%
%   fit holds the fields of the C API's kxv_characteristic by their names
%   (d.characteristic_fields: a, e, s_E, r_E, s_G, r_G, the residuals' root
%   mean square and largest magnitude, the rows fitted and skipped, the
%   reason, 0), each a double. When the rows do not determine the
%   characteristic (too few of them, temperatures that do not vary or vary
%   together, values too far apart for doubles), the error
%   kxvlibr:characteristic:<reason> (the reason's name in d.fit_reasons)
%   carries the library's text of why.
%
%   The library computes the rows (kxv_rating_characteristic_rows), the fit
%   and its residuals (kxv_characteristic_fit): the same bits as the C API
%   and Python's kxvlibr.rating.characteristic.
%
%   See also kxvlibr.characteristic_apply, kxvlibr.rating, kxvlibr.description.
s = [];
if nargin >= 1 && ischar(varargin{1})
    s = kxvlibr.rating(varargin{:});
    if isempty(fieldnames(s.characteristic))
        error('kxvlibr:arguments', ['kxvlibr.characteristic: the %s''s %s has no ' ...
                                    'characteristic of this form'], varargin{1:2});
    end
    rows = struct2cell(s.characteristic);
elseif nargin == 1 && isstruct(varargin{1})
    if ~isscalar(varargin{1}) || ~isfield(varargin{1}, 'characteristic') || ...
       ~isstruct(varargin{1}.characteristic)
        error('kxvlibr:arguments', ['kxvlibr.characteristic: takes a map of kxvlibr.rating ' ...
                                    'with the characteristic''s rows']);
    end
    if isempty(fieldnames(varargin{1}.characteristic))
        error('kxvlibr:arguments', ['kxvlibr.characteristic: this machine''s ratings have no ' ...
                                    'characteristic of this form']);
    end
    s = varargin{1};
    rows = struct2cell(s.characteristic);
elseif nargin == 5 && nargout <= 1
    rows = varargin;
    for k = 1:numel(rows)
        if ~(isnumeric(rows{k}) && isreal(rows{k}))
            error('kxvlibr:arguments', 'kxvlibr.characteristic: the rows take numbers, not a %s', ...
                  class(rows{k}));
        end
        rows{k} = double(full(rows{k}));
    end
    rows = expanded(rows);
else
    error('kxvlibr:arguments', ['kxvlibr.characteristic: call it as ' ...
                                'fit = kxvlibr.characteristic(machine, kind, ...), ' ...
                                'kxvlibr.characteristic(s) or on five arrays of rows']);
end
[fit, text] = kxvlibr.rating_machinery('fit', rows{:});
if fit.reason ~= 0
    d = kxvlibr.description();
    error(['kxvlibr:characteristic:' d.fit_reasons(fit.reason + 1).name], '%s', text);
end
end

% Arrays of one size, or numbers, each number repeated to that size.
function rows = expanded(rows)
shape = [1 1];
for k = 1:numel(rows)
    if numel(rows{k}) ~= 1
        if prod(shape) ~= 1 && ~isequal(size(rows{k}), shape)
            error('kxvlibr:arguments', ['kxvlibr.characteristic: rows of sizes %s and %s do ' ...
                                        'not match: give arrays of one size, or numbers'], ...
                  mat2str(shape), mat2str(size(rows{k})));
        end
        shape = size(rows{k});
    end
end
for k = 1:numel(rows)
    if numel(rows{k}) == 1
        rows{k} = repmat(rows{k}, shape);
    end
end
end
