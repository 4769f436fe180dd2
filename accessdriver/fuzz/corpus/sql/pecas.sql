select codos,codpeca,quantidade,descricao,valorcusto,valorvenda,
valortotal,valordesconto,valorminimo,baixaestoque
from pecasaplicadas order by codos